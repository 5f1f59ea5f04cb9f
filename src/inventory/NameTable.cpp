#include "inventory/NameTable.h"

namespace {

struct NamedId {
  int id;
  std::string_view name;
};

struct IdRange {
  int first;
  int last;
};

// Rows of eight so the table can be checked line by line against the game's id list.
// clang-format off
constexpr NamedId kBlocks[] = {
    {0, "NOTHING"}, {1, "Stone"}, {2, "Grass"}, {3, "Dirt"}, {4, "Cobblestone"}, {5, "WoodenPlank"}, {6, "Sapling"}, {7, "Bedrock"},
    {8, "Water"}, {9, "StationaryWater"}, {10, "Lava"}, {11, "StationaryLava"}, {12, "Sand"}, {13, "Gravel"}, {14, "GoldOre"}, {15, "IronOre"},
    {16, "CoalOre"}, {17, "Wood"}, {18, "Leaves"}, {19, "Sponge"}, {20, "Glass"}, {21, "LapisLazuliOre"}, {22, "LapisLazuliBlock"}, {24, "Sandstone"},
    {26, "Bed"}, {27, "PoweredRail"}, {30, "Cobweb"}, {31, "TallGrass"}, {32, "DeadBush"}, {35, "Wool"}, {37, "YellowFlower"}, {38, "CyanFlower"},
    {39, "BrownMushroom"}, {40, "RedMushroom"}, {41, "GoldBlock"}, {42, "IronBlock"}, {43, "DoubleStoneSlab"}, {44, "StoneSlab"}, {45, "BrickBlock"}, {46, "TNT"},
    {47, "Bookshelf"}, {48, "MossStone"}, {49, "Obsidian"}, {50, "Torch"}, {51, "Fire"}, {53, "WoodenStairs"}, {54, "Chest"}, {56, "DiamondOre"},
    {57, "DiamondBlock"}, {58, "CraftingTable"}, {59, "Seeds"}, {60, "Farmland"}, {61, "Furnace"}, {62, "BurningFurnace"}, {63, "SignPost"}, {64, "WoodenDoor"},
    {65, "Ladder"}, {66, "Rail"}, {67, "CobblestoneStairs"}, {68, "WallSign"}, {71, "IronDoor"}, {73, "RedstoneOre"}, {74, "GlowingRedstoneOre"}, {78, "Snow"},
    {79, "Ice"}, {80, "SnowBlock"}, {81, "Cactus"}, {82, "Clay"}, {83, "SugarCane"}, {85, "Fence"}, {86, "Pumpkin"}, {87, "Netherrack"},
    {89, "Glowstone"}, {91, "Jacko'Lantern"}, {92, "CakeBlock"}, {95, "InvisibleBedrock"}, {98, "StoneBrick"}, {101, "IronBars"}, {102, "GlassPane"}, {103, "Melon"},
    {104, "PumpkinStem"}, {105, "MelonStem"}, {107, "FenceGate"}, {108, "BrickStairs"}, {109, "StoneBrickStairs"}, {112, "NetherBrick"}, {114, "NetherBrickStairs"}, {128, "SandstoneStairs"},
    {134, "SpruceWoodStairs"}, {135, "BirchWoodStairs"}, {136, "JungleWoodStairs"}, {139, "CobblestoneWall"}, {141, "Carrots"}, {142, "Potato"}, {155, "BlockOfQuartz"}, {156, "QuartzStairs"},
    {245, "StoneCutter"}, {246, "GlowingObsidian"}, {247, "NetherReactorCore"}, {249, "UpdateGameBlock"}, {253, "GrassBlock"}, {254, "MysteriousLeaves"}, {255, ".name"},
};

constexpr NamedId kItems[] = {
    {256, "IronShovel"}, {257, "IronPickaxe"}, {258, "IronAxe"}, {259, "FlintAndSteel"}, {260, "Apple"}, {261, "Bow"}, {262, "Arrow"}, {263, "Coal"},
    {264, "Diamond"}, {265, "IronIngot"}, {266, "GoldIngot"}, {267, "IronSword"}, {268, "WoodenSword"}, {269, "WoodenShovel"}, {270, "WoodenPickaxe"}, {271, "WoodenAxe"},
    {272, "StoneSword"}, {273, "StoneShovel"}, {274, "StonePickaxe"}, {275, "StoneAxe"}, {276, "DiamondSword"}, {277, "DiamondShovel"}, {278, "DiamondPickaxe"}, {279, "DiamondAxe"},
    {280, "Stick"}, {281, "Bowl"}, {283, "GoldSword"}, {284, "GoldShovel"}, {285, "GoldPickaxe"}, {286, "GoldAxe"}, {287, "String"}, {288, "Feather"},
    {289, "Gunpowder"}, {290, "WoodenHoe"}, {291, "StoneHoe"}, {292, "IronHoe"}, {293, "DiamondHoe"}, {294, "GoldHoe"}, {295, "Seeds"}, {296, "Wheat"},
    {297, "Bread"}, {298, "LeatherCap"}, {299, "LeatherTunic"}, {300, "LeatherPants"}, {301, "LeatherBoots"}, {302, "ChainHelmet"}, {303, "ChainChestplate"}, {304, "ChainLeggings"},
    {305, "ChainBoots"}, {306, "IronHelmet"}, {307, "IronChestplate"}, {308, "IronLeggings"}, {309, "IronBoots"}, {310, "DiamondHelmet"}, {311, "DiamondChestplate"}, {312, "DiamondLeggings"},
    {313, "DiamondBoots"}, {314, "GoldenHelmet"}, {315, "GoldenChestplate"}, {316, "GoldenLeggings"}, {317, "GoldenBoots"}, {318, "Flint"}, {319, "RawPorkchop"}, {320, "CookedPorkchop"},
    {321, "Painting"}, {323, "Sign"}, {324, "WoodenDoor"}, {325, "Bucket"}, {328, "Minecart"}, {329, "Saddle"}, {330, "IronDoor"}, {331, "Redstone"},
    {332, "Snowball"}, {334, "Leather"}, {336, "ClayBrick"}, {337, "Clay"}, {338, "SugarCane"}, {339, "Paper"}, {340, "Book"}, {341, "Slimeball"},
    {344, "Egg"}, {345, "Compass"}, {347, "Clock"}, {348, "GlowstoneDust"}, {351, "Dye"}, {352, "Bone"}, {353, "Sugar"}, {354, "Cake"},
    {355, "Bed"}, {359, "Shears"}, {360, "Melon"}, {362, "MelonSeeds"}, {363, "RawBeef"}, {364, "Steak"}, {383, "SpawnEgg"}, {405, "NetherBrick"},
    {406, "NetherQuartz"}, {456, "Camera"}, {457, "Beetroot"}, {458, "BeetrootSeeds"}, {459, "BeetrootSoup"},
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
  }
  for (const auto& entry : kItems) {
    names_[index(entry.id)] = entry.name;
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
