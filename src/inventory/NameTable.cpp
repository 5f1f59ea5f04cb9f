#include "inventory/NameTable.h"

namespace {

// An id, the name players type for it, and the game's identifier today of its block or item
// (lower case, words joined by "_"), empty where the game no longer has it.
struct NamedId {
  int id;
  std::string_view name;
  std::string_view identifier;
};

struct IdRange {
  int first;
  int last;
};

// Rows of four so the table can be checked line by line against the game's id list. Where the
// game splits a block or item into kinds today, the identifier is that of the kind its Damage 0
// stood for (oak planks, white wool). A block that is only an item put down (the seeds of
// Seeds, a bed, a door, sugar cane, a cake) has the identifier an inventory holds it by: that
// item's. The cyan flower, the old stonecutter, the spawn egg of no creature, the camera and the
// blocks 253 to 255 are gone.
// clang-format off
constexpr NamedId kBlocks[] = {
    {0, "NOTHING", "air"}, {1, "Stone", "stone"}, {2, "Grass", "grass_block"}, {3, "Dirt", "dirt"},
    {4, "Cobblestone", "cobblestone"}, {5, "WoodenPlank", "oak_planks"}, {6, "Sapling", "oak_sapling"}, {7, "Bedrock", "bedrock"},
    {8, "Water", "flowing_water"}, {9, "StationaryWater", "water"}, {10, "Lava", "flowing_lava"}, {11, "StationaryLava", "lava"},
    {12, "Sand", "sand"}, {13, "Gravel", "gravel"}, {14, "GoldOre", "gold_ore"}, {15, "IronOre", "iron_ore"},
    {16, "CoalOre", "coal_ore"}, {17, "Wood", "oak_log"}, {18, "Leaves", "oak_leaves"}, {19, "Sponge", "sponge"},
    {20, "Glass", "glass"}, {21, "LapisLazuliOre", "lapis_ore"}, {22, "LapisLazuliBlock", "lapis_block"}, {24, "Sandstone", "sandstone"},
    {26, "Bed", "bed"}, {27, "PoweredRail", "golden_rail"}, {30, "Cobweb", "web"}, {31, "TallGrass", "short_grass"},
    {32, "DeadBush", "deadbush"}, {35, "Wool", "white_wool"}, {37, "YellowFlower", "dandelion"}, {38, "CyanFlower", ""},
    {39, "BrownMushroom", "brown_mushroom"}, {40, "RedMushroom", "red_mushroom"}, {41, "GoldBlock", "gold_block"}, {42, "IronBlock", "iron_block"},
    {43, "DoubleStoneSlab", "smooth_stone_double_slab"}, {44, "StoneSlab", "smooth_stone_slab"}, {45, "BrickBlock", "brick_block"}, {46, "TNT", "tnt"},
    {47, "Bookshelf", "bookshelf"}, {48, "MossStone", "mossy_cobblestone"}, {49, "Obsidian", "obsidian"}, {50, "Torch", "torch"},
    {51, "Fire", "fire"}, {53, "WoodenStairs", "oak_stairs"}, {54, "Chest", "chest"}, {56, "DiamondOre", "diamond_ore"},
    {57, "DiamondBlock", "diamond_block"}, {58, "CraftingTable", "crafting_table"}, {59, "Seeds", "wheat_seeds"}, {60, "Farmland", "farmland"},
    {61, "Furnace", "furnace"}, {62, "BurningFurnace", "lit_furnace"}, {63, "SignPost", "standing_sign"}, {64, "WoodenDoor", "wooden_door"},
    {65, "Ladder", "ladder"}, {66, "Rail", "rail"}, {67, "CobblestoneStairs", "stone_stairs"}, {68, "WallSign", "wall_sign"},
    {71, "IronDoor", "iron_door"}, {73, "RedstoneOre", "redstone_ore"}, {74, "GlowingRedstoneOre", "lit_redstone_ore"}, {78, "Snow", "snow_layer"},
    {79, "Ice", "ice"}, {80, "SnowBlock", "snow"}, {81, "Cactus", "cactus"}, {82, "Clay", "clay"},
    {83, "SugarCane", "sugar_cane"}, {85, "Fence", "oak_fence"}, {86, "Pumpkin", "pumpkin"}, {87, "Netherrack", "netherrack"},
    {89, "Glowstone", "glowstone"}, {91, "Jacko'Lantern", "lit_pumpkin"}, {92, "CakeBlock", "cake"}, {95, "InvisibleBedrock", "invisible_bedrock"},
    {98, "StoneBrick", "stone_bricks"}, {101, "IronBars", "iron_bars"}, {102, "GlassPane", "glass_pane"}, {103, "Melon", "melon_block"},
    {104, "PumpkinStem", "pumpkin_stem"}, {105, "MelonStem", "melon_stem"}, {107, "FenceGate", "fence_gate"}, {108, "BrickStairs", "brick_stairs"},
    {109, "StoneBrickStairs", "stone_brick_stairs"}, {112, "NetherBrick", "nether_brick"}, {114, "NetherBrickStairs", "nether_brick_stairs"}, {128, "SandstoneStairs", "sandstone_stairs"},
    {134, "SpruceWoodStairs", "spruce_stairs"}, {135, "BirchWoodStairs", "birch_stairs"}, {136, "JungleWoodStairs", "jungle_stairs"}, {139, "CobblestoneWall", "cobblestone_wall"},
    {141, "Carrots", "carrots"}, {142, "Potato", "potatoes"}, {155, "BlockOfQuartz", "quartz_block"}, {156, "QuartzStairs", "quartz_stairs"},
    {245, "StoneCutter", ""}, {246, "GlowingObsidian", "glowingobsidian"}, {247, "NetherReactorCore", "netherreactor"}, {249, "UpdateGameBlock", "info_update2"},
    {253, "GrassBlock", ""}, {254, "MysteriousLeaves", ""}, {255, ".name", ""},
};

constexpr NamedId kItems[] = {
    {256, "IronShovel", "iron_shovel"}, {257, "IronPickaxe", "iron_pickaxe"}, {258, "IronAxe", "iron_axe"}, {259, "FlintAndSteel", "flint_and_steel"},
    {260, "Apple", "apple"}, {261, "Bow", "bow"}, {262, "Arrow", "arrow"}, {263, "Coal", "coal"},
    {264, "Diamond", "diamond"}, {265, "IronIngot", "iron_ingot"}, {266, "GoldIngot", "gold_ingot"}, {267, "IronSword", "iron_sword"},
    {268, "WoodenSword", "wooden_sword"}, {269, "WoodenShovel", "wooden_shovel"}, {270, "WoodenPickaxe", "wooden_pickaxe"}, {271, "WoodenAxe", "wooden_axe"},
    {272, "StoneSword", "stone_sword"}, {273, "StoneShovel", "stone_shovel"}, {274, "StonePickaxe", "stone_pickaxe"}, {275, "StoneAxe", "stone_axe"},
    {276, "DiamondSword", "diamond_sword"}, {277, "DiamondShovel", "diamond_shovel"}, {278, "DiamondPickaxe", "diamond_pickaxe"}, {279, "DiamondAxe", "diamond_axe"},
    {280, "Stick", "stick"}, {281, "Bowl", "bowl"}, {283, "GoldSword", "golden_sword"}, {284, "GoldShovel", "golden_shovel"},
    {285, "GoldPickaxe", "golden_pickaxe"}, {286, "GoldAxe", "golden_axe"}, {287, "String", "string"}, {288, "Feather", "feather"},
    {289, "Gunpowder", "gunpowder"}, {290, "WoodenHoe", "wooden_hoe"}, {291, "StoneHoe", "stone_hoe"}, {292, "IronHoe", "iron_hoe"},
    {293, "DiamondHoe", "diamond_hoe"}, {294, "GoldHoe", "golden_hoe"}, {295, "Seeds", "wheat_seeds"}, {296, "Wheat", "wheat"},
    {297, "Bread", "bread"}, {298, "LeatherCap", "leather_helmet"}, {299, "LeatherTunic", "leather_chestplate"}, {300, "LeatherPants", "leather_leggings"},
    {301, "LeatherBoots", "leather_boots"}, {302, "ChainHelmet", "chainmail_helmet"}, {303, "ChainChestplate", "chainmail_chestplate"}, {304, "ChainLeggings", "chainmail_leggings"},
    {305, "ChainBoots", "chainmail_boots"}, {306, "IronHelmet", "iron_helmet"}, {307, "IronChestplate", "iron_chestplate"}, {308, "IronLeggings", "iron_leggings"},
    {309, "IronBoots", "iron_boots"}, {310, "DiamondHelmet", "diamond_helmet"}, {311, "DiamondChestplate", "diamond_chestplate"}, {312, "DiamondLeggings", "diamond_leggings"},
    {313, "DiamondBoots", "diamond_boots"}, {314, "GoldenHelmet", "golden_helmet"}, {315, "GoldenChestplate", "golden_chestplate"}, {316, "GoldenLeggings", "golden_leggings"},
    {317, "GoldenBoots", "golden_boots"}, {318, "Flint", "flint"}, {319, "RawPorkchop", "porkchop"}, {320, "CookedPorkchop", "cooked_porkchop"},
    {321, "Painting", "painting"}, {323, "Sign", "oak_sign"}, {324, "WoodenDoor", "wooden_door"}, {325, "Bucket", "bucket"},
    {328, "Minecart", "minecart"}, {329, "Saddle", "saddle"}, {330, "IronDoor", "iron_door"}, {331, "Redstone", "redstone"},
    {332, "Snowball", "snowball"}, {334, "Leather", "leather"}, {336, "ClayBrick", "brick"}, {337, "Clay", "clay_ball"},
    {338, "SugarCane", "sugar_cane"}, {339, "Paper", "paper"}, {340, "Book", "book"}, {341, "Slimeball", "slime_ball"},
    {344, "Egg", "egg"}, {345, "Compass", "compass"}, {347, "Clock", "clock"}, {348, "GlowstoneDust", "glowstone_dust"},
    {351, "Dye", "ink_sac"}, {352, "Bone", "bone"}, {353, "Sugar", "sugar"}, {354, "Cake", "cake"},
    {355, "Bed", "bed"}, {359, "Shears", "shears"}, {360, "Melon", "melon_slice"}, {362, "MelonSeeds", "melon_seeds"},
    {363, "RawBeef", "beef"}, {364, "Steak", "cooked_beef"}, {383, "SpawnEgg", ""}, {405, "NetherBrick", "netherbrick"},
    {406, "NetherQuartz", "quartz"}, {456, "Camera", ""}, {457, "Beetroot", "beetroot"}, {458, "BeetrootSeeds", "beetroot_seeds"},
    {459, "BeetrootSoup", "beetroot_soup"},
};

// Ids the game reserves but never names. Every id not listed here or above stays empty text.
constexpr IdRange kNoDataRanges[] = {
    {23, 23}, {25, 25}, {28, 29}, {33, 34}, {36, 36}, {52, 52}, {55, 55}, {69, 70},
    {72, 72}, {75, 77}, {84, 84}, {88, 88}, {90, 90}, {93, 94}, {96, 97}, {99, 100},
    {106, 106}, {110, 111}, {113, 113}, {115, 127}, {129, 133}, {137, 138}, {140, 140}, {143, 154},
    {157, 244}, {248, 248}, {250, 252}, {282, 282}, {322, 322}, {326, 327}, {333, 333}, {335, 335},
    {342, 343}, {346, 346}, {349, 350}, {356, 358},
};
// clang-format on

// Every id the table is indexed by is checked to be 0 to 511 first.
std::size_t index(int id) {
  return static_cast<std::size_t>(id);
}

}  // namespace

NameTable::NameTable() {
  for (const auto& entry : kBlocks) {
    names_[index(entry.id)] = entry.name;
    identifiers_[index(entry.id)] = entry.identifier;
  }
  for (const auto& entry : kItems) {
    names_[index(entry.id)] = entry.name;
    identifiers_[index(entry.id)] = entry.identifier;
  }
  for (const auto& range : kNoDataRanges) {
    for (int id = range.first; id <= range.last; ++id) {
      names_[index(id)] = kNoData;
    }
  }
}

std::string_view NameTable::nameOf(int id) const {
  if (id < 0 || id >= kSize) {
    return {};
  }
  return names_[index(id)];
}

bool NameTable::isNamed(int id) const {
  const std::string_view entry = nameOf(id);
  return !entry.empty() && entry != kNoData;
}

std::string_view NameTable::displayName(int lowByte, int highByte) const {
  if (lowByte < 0 || lowByte >= kFirstItemId) {
    return {};
  }
  return nameOf(highByte == 1 ? kFirstItemId + lowByte : lowByte);
}

std::optional<int> NameTable::lookupName(std::string_view word) const {
  // Placeholders and blanks are not names, so they must never resolve to an id.
  if (word.empty() || word == kNoData) {
    return std::nullopt;
  }
  // Ascending order puts every block before every item, so a name shared by both halves
  // resolves to the block.
  for (int id = 0; id < kSize; ++id) {
    if (names_[index(id)] == word) {
      return id;
    }
  }
  return std::nullopt;
}

std::string_view NameTable::identifierOf(int id) const {
  if (id < 0 || id >= kSize) {
    return {};
  }
  return identifiers_[index(id)];
}

std::optional<std::string_view> NameTable::identifierFor(std::string_view name) const {
  const std::optional<int> id = lookupName(name);
  if (!id || identifierOf(*id).empty()) {
    return std::nullopt;
  }
  return identifierOf(*id);
}

bool NameTable::isInGame(std::string_view name) const {
  return identifierFor(name).has_value();
}

std::optional<int> NameTable::lookupIdentifier(std::string_view identifier) const {
  if (identifier.empty()) {
    return std::nullopt;
  }
  // What an inventory holds is an item: where a block shares its identifier (a placed cake),
  // the item is the one it names.
  for (int id = kSize; id-- > 0;) {
    if (identifiers_[index(id)] == identifier) {
      return id;
    }
  }
  return std::nullopt;
}
