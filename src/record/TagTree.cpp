/*
 * Turns the bytes of a tag record into a tree and back, and finds tags in the tree by path.
 * parse() runs a Parser whose readers share one read position and one failure; a false from one of
 * them is handed up through its callers and ends the parse. serialise() walks a tree with a Writer
 * that appends to one byte vector, mirroring the order and widths the Parser reads. The lookups
 * return pointers into the tree's own vectors, so adding or removing fields or elements can leave
 * such a pointer dangling.
 */
#include "record/TagTree.h"

#include <cassert>
#include <optional>

namespace tagtree {

// ---- The tree's own lookups ----

const Tag* List::at(std::size_t index) const {
  // A negative PathStep index arrives here as the largest size_t, so this test turns it away like
  // any index past the end.
  return index < elements.size() ? &elements[index] : nullptr;
}

Tag* List::at(std::size_t index) {
  return index < elements.size() ? &elements[index] : nullptr;
}

// Two empty lists with different type bytes are unequal, because they are written as different
// bytes.
bool List::operator==(const List& other) const {
  return elementType == other.elementType && endCount == other.endCount &&
         elements == other.elements;
}

const Tag* Compound::find(std::string_view name) const {
  for (const Field& field : fields) {
    if (field.name == name) {
      return &field.value;
    }
  }
  return nullptr;
}

Tag* Compound::find(std::string_view name) {
  // The inner cast picks the const overload; without it this function would call itself forever.
  // Casting const away again is allowed because this compound is not const.
  return const_cast<Tag*>(static_cast<const Compound*>(this)->find(name));
}

bool Compound::remove(std::string_view name) {
  for (auto field = fields.begin(); field != fields.end(); ++field) {
    if (field->name == name) {
      // Erasing shifts the later fields down and invalidates the iterator, so the loop must not go
      // on. If the name was repeated, the next field of that name is now the one find() returns.
      fields.erase(field);
      return true;
    }
  }
  return false;
}

bool Compound::operator==(const Compound& other) const {
  return fields == other.fields;
}

const Tag* PathStep::from(const Compound& compound) const {
  // A compound's fields have no index here: a step by number leads nowhere, even when that many
  // fields exist.
  return isName_ ? compound.find(name_) : nullptr;
}

const Tag* PathStep::from(const Tag& tag) const {
  if (const Compound* compound = tag.as<Compound>()) {
    return from(*compound);
  }
  const List* list = tag.as<List>();
  return list != nullptr && !isName_ ? list->at(index_) : nullptr;
}

const Tag* lookup(const Compound& from, std::initializer_list<PathStep> path) {
  // The start is a Compound and not a Tag, so an empty path has no tag to return. For the same
  // reason the first step is taken apart from the loop. With {"Inventory", 3, "Count"} it finds
  // the list, and the loop then takes the fourth element and that element's field.
  if (path.size() == 0) {
    return nullptr;
  }
  const Tag* tag = path.begin()->from(from);
  for (auto step = path.begin() + 1; step != path.end() && tag != nullptr; ++step) {
    tag = step->from(*tag);
  }
  return tag;
}

Tag* lookup(Compound& from, std::initializer_list<PathStep> path) {
  return const_cast<Tag*>(lookup(static_cast<const Compound&>(from), path));
}

// ---- Reading ----

namespace {

using Problem = ParseFailure::Problem;

constexpr std::uint8_t kHighestType = static_cast<std::uint8_t>(Type::kLongArray);
constexpr std::uint8_t kCompoundType = static_cast<std::uint8_t>(Type::kCompound);

// The fewest bytes a value of each type takes, indexed by type byte: a count of elements of a
// type can be checked against the bytes that remain before any of them is stored. An end tag
// takes none, and a list of them stores none.
constexpr std::size_t kSmallestValue[] = {0, 1, 2, 4, 8, 4, 8, 4, 2, 5, 1, 4, 4};

// Reads one input once, from front to back. at_ never passes bytes_.size(), because each move is
// checked against remaining() first; that keeps the subtraction in remaining() from wrapping
// round.
class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  Parsed run() {
    if (bytes_.empty()) {
      return ParseFailure{Problem::kEmpty, 0};
    }
    if (bytes_[0] != kCompoundType) {
      return ParseFailure{Problem::kRootNotCompound, 0};
    }
    // The root's type byte has been checked above, so reading starts at its name. The root itself
    // counts as depth 1.
    at_ = 1;
    Tree tree;
    if (!readText(tree.rootName) || !readCompound(1, tree.root)) {
      // Every false that gets here went through fail(), so failure_ holds a value. A new reader
      // that returned false without calling fail() would make this dereference undefined.
      return *failure_;
    }
    // at_ now stands just after the root's end tag, so this keeps whatever is left, possibly
    // nothing.
    tree.trailing.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.end());
    return tree;
  }

 private:
  std::size_t remaining() const { return bytes_.size() - at_; }

  bool fail(Problem problem, std::size_t offset) {
    failure_ = ParseFailure{problem, offset};
    return false;
  }

  // A number of `width` bytes, low byte first.
  bool readBits(std::size_t width, std::uint64_t& bits) {
    if (remaining() < width) {
      // The offset is the end of the input, where the bytes ran out, not the start of the number.
      return fail(Problem::kCutShort, bytes_.size());
    }
    bits = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // The byte is widened to 64 bits before the shift, which can reach 56 and would be undefined
      // on an int. Bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234.
      bits |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
    }
    at_ += width;
    return true;
  }

  // A name or a string: a 2-byte length, then that many bytes.
  bool readText(std::string& text) {
    const std::size_t lengthAt = at_;
    std::uint64_t length = 0;
    if (!readBits(2, length)) {
      return false;
    }
    // Checked before the copy, which would otherwise read past the input. The failure names the
    // length's own position, as that is the number that cannot be right.
    if (length > remaining()) {
      return fail(Problem::kLengthPastEnd, lengthAt);
    }
    text.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
    at_ += length;
    return true;
  }

  // An array's length or a list's count: 4 bytes, signed, of elements that take at least
  // `smallest` bytes each.
  bool readCount(std::size_t smallest, std::size_t& count) {
    const std::size_t countAt = at_;
    std::uint64_t bits = 0;
    if (!readBits(4, bits)) {
      return false;
    }
    if (bits >= 0x80000000u) {
      return fail(Problem::kNegativeLength, countAt);
    }
    count = static_cast<std::size_t>(bits);
    // Dividing avoids a product that could overflow a 32-bit size_t. With 10 bytes left and 4-byte
    // elements, 10 / 4 = 2, so a count of 3 is refused. `smallest` is 0 only for an unknown
    // element type, for which readList refuses any count above 0.
    if (smallest != 0 && count > remaining() / smallest) {
      return fail(Problem::kLengthPastEnd, countAt);
    }
    return true;
  }

  // Each reader below stores its value in `into` (a field's or an element's, made in place so
  // that a deep tree costs little stack), or returns false after fail().

  template <class Element>
  bool readArray(Tag::Value& into) {
    std::size_t length = 0;
    if (!readCount(sizeof(Element), length)) {
      return false;
    }
    auto& elements = into.emplace<std::vector<Element>>(length);
    for (Element& element : elements) {
      std::uint64_t bits = 0;
      readBits(sizeof(Element), bits);  // the length was checked against what remains
      element = static_cast<Element>(bits);
    }
    return true;
  }

  template <class Number>
  bool readNumber(Tag::Value& into) {
    std::uint64_t bits = 0;
    if (!readBits(sizeof(Number), bits)) {
      return false;
    }
    // The cast keeps the low bits and reads them as signed: a byte of 0xFF becomes -1.
    into.emplace<Number>(static_cast<Number>(bits));
    return true;
  }

  bool readFloat(Tag::Value& into) {
    std::uint64_t bits = 0;
    if (!readBits(4, bits)) {
      return false;
    }
    into.emplace<FloatBits>(FloatBits{static_cast<std::uint32_t>(bits)});
    return true;
  }

  bool readDouble(Tag::Value& into) {
    std::uint64_t bits = 0;
    if (!readBits(8, bits)) {
      return false;
    }
    into.emplace<DoubleBits>(DoubleBits{bits});
    return true;
  }

  // Fields up to the end tag. `depth` counts the containers this one is in, itself included.
  bool readCompound(int depth, Compound& compound) {
    // Tested on entry, before anything inside is read, so the recursion stops here: depth 512 is
    // read and depth 513 is refused.
    if (depth > kMaxDepth) {
      return fail(Problem::kTooDeep, at_);
    }
    for (;;) {
      const std::size_t typeAt = at_;
      std::uint64_t type = 0;
      if (!readBits(1, type)) {
        return false;
      }
      if (type == static_cast<std::uint8_t>(Type::kEnd)) {
        return true;
      }
      if (type > kHighestType) {
        return fail(Problem::kUnknownType, typeAt);
      }
      // A Tag cannot be made without a value, so a zero byte stands in until readValue replaces
      // it. The reference stays good meanwhile, because nested containers grow their own vectors
      // and not this one.
      Field& field = compound.fields.emplace_back(Field{{}, std::int8_t{0}});
      if (!readText(field.name) ||
          !readValue(static_cast<std::uint8_t>(type), depth + 1, field.value.value())) {
        return false;
      }
    }
  }

  bool readList(int depth, List& list) {
    if (depth > kMaxDepth) {
      return fail(Problem::kTooDeep, at_);
    }
    const std::size_t typeAt = at_;
    std::uint64_t type = 0;
    if (!readBits(1, type)) {
      return false;
    }
    list.elementType = static_cast<std::uint8_t>(type);
    if (type == static_cast<std::uint8_t>(Type::kEnd)) {
      // Nothing follows the count, whatever it says: keep it as it is.
      std::uint64_t count = 0;
      if (!readBits(4, count)) {
        return false;
      }
      list.endCount = static_cast<std::uint32_t>(count);
      return true;
    }
    // An unknown type byte must not index the table. It is not refused yet, since an empty list
    // may carry any byte and has to be written back with it.
    const std::size_t smallest = type <= kHighestType ? kSmallestValue[type] : 0;
    std::size_t count = 0;
    if (!readCount(smallest, count)) {
      return false;
    }
    // This has to come before the reserve: with `smallest` 0 the count was not held against the
    // remaining bytes and could be as high as 2^31 - 1.
    if (count > 0 && type > kHighestType) {
      return fail(Problem::kUnknownType, typeAt);
    }
    list.elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      Tag& element = list.elements.emplace_back(std::int8_t{0});
      if (!readValue(list.elementType, depth + 1, element.value())) {
        return false;
      }
    }
    return true;
  }

  // A value of a type 1 to 12; `depth` is the one it has if it is a container.
  bool readValue(std::uint8_t type, int depth, Tag::Value& into) {
    switch (static_cast<Type>(type)) {
      case Type::kByte:
        return readNumber<std::int8_t>(into);
      case Type::kShort:
        return readNumber<std::int16_t>(into);
      case Type::kInt:
        return readNumber<std::int32_t>(into);
      case Type::kLong:
        return readNumber<std::int64_t>(into);
      case Type::kFloat:
        return readFloat(into);
      case Type::kDouble:
        return readDouble(into);
      case Type::kByteArray:
        return readArray<std::uint8_t>(into);
      case Type::kString:
        // emplace switches the variant to the new type and returns a reference to it, so the
        // reader fills the value where it will stay.
        return readText(into.emplace<std::string>());
      case Type::kList:
        return readList(depth, into.emplace<List>());
      case Type::kCompound:
        return readCompound(depth, into.emplace<Compound>());
      case Type::kIntArray:
        return readArray<std::int32_t>(into);
      case Type::kLongArray:
        return readArray<std::int64_t>(into);
      case Type::kEnd:
        break;
    }
    // Not reached from this class: readCompound returns at an end tag, readList handles a list of
    // them itself, and both refuse types above 12 before calling.
    assert(false && "readValue is given types 1 to 12 only");
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::optional<ParseFailure> failure_;
};

}  // namespace

// The tree holds copies of what it read, so the caller's bytes need to last only for this call.
Parsed parse(std::span<const std::uint8_t> bytes) {
  return Parser(bytes).run();
}

std::string describe(const ParseFailure& failure) {
  const std::string at = std::to_string(failure.offset);
  switch (failure.problem) {
    case Problem::kEmpty:
      return "the record is empty";
    case Problem::kRootNotCompound:
      return "the record does not start with a compound tag";
    case Problem::kCutShort:
      return "the record ends inside a tag at byte " + at;
    case Problem::kLengthPastEnd:
      return "the length at byte " + at + " runs past the end of the record";
    case Problem::kNegativeLength:
      return "the length at byte " + at + " is negative";
    case Problem::kUnknownType:
      return "the tag type at byte " + at + " is unknown";
    case Problem::kTooDeep:
      return "the tags at byte " + at + " are nested more than " + std::to_string(kMaxDepth) +
             " deep";
  }
  // Reached only by a value outside the enumerators; each case above returns.
  return "the record is not a tag file";
}

// ---- Writing ----

namespace {

class Writer {
 public:
  explicit Writer(ByteArray& out) : out_(out) {}

  void bits(std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      // The conversion keeps the lowest byte of the shifted value, so 0x1234 in 2 bytes goes out
      // as 0x34, 0x12.
      out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
  }

  void text(std::string_view text) {
    // Callers must keep to this limit. The length has only 2 bytes, so 65537 would be written as 1
    // with all the text after it, and a reader would take the rest of the text for tags.
    assert(text.size() <= 0xFFFF);
    bits(text.size(), 2);
    out_.insert(out_.end(), text.begin(), text.end());
  }

  void count(std::size_t count) {
    assert(count < 0x80000000u);
    bits(count, 4);
  }

  template <class Element>
  void array(const std::vector<Element>& elements) {
    count(elements.size());
    for (Element element : elements) {
      // A negative element is sign-extended to 64 bits, but only its own width is written: an int
      // of -1 gives four 0xFF bytes.
      bits(static_cast<std::uint64_t>(element), sizeof(Element));
    }
  }

  void compound(const Compound& compound) {
    for (const Field& field : compound.fields) {
      // The type byte comes from the value held now, so an edit that puts another type into a
      // field needs no other change.
      out_.push_back(static_cast<std::uint8_t>(field.value.type()));
      text(field.name);
      value(field.value);
    }
    out_.push_back(static_cast<std::uint8_t>(Type::kEnd));
  }

  void list(const List& list) {
    // Written as kept rather than taken from the elements, since an empty list has none to ask.
    out_.push_back(list.elementType);
    if (list.elementType == static_cast<std::uint8_t>(Type::kEnd)) {
      assert(list.elements.empty());
      bits(list.endCount, 4);
      return;
    }
    count(list.elements.size());
    for (const Tag& element : list.elements) {
      // Elements carry no type byte of their own. One of another type would be read back as the
      // list's type, and everything after it would be misread.
      assert(static_cast<std::uint8_t>(element.type()) == list.elementType);
      value(element);
    }
  }

  void value(const Tag& tag) {
    // type() follows from the variant's index, so as<T>() for the matching type is not null in
    // these cases. That holds only while TagValue lists its alternatives in the order of the type
    // bytes.
    switch (tag.type()) {
      case Type::kByte:
        return bits(static_cast<std::uint8_t>(*tag.as<std::int8_t>()), 1);
      case Type::kShort:
        return bits(static_cast<std::uint16_t>(*tag.as<std::int16_t>()), 2);
      case Type::kInt:
        return bits(static_cast<std::uint32_t>(*tag.as<std::int32_t>()), 4);
      case Type::kLong:
        return bits(static_cast<std::uint64_t>(*tag.as<std::int64_t>()), 8);
      case Type::kFloat:
        return bits(tag.as<FloatBits>()->bits, 4);
      case Type::kDouble:
        return bits(tag.as<DoubleBits>()->bits, 8);
      case Type::kByteArray:
        return array(*tag.as<ByteArray>());
      case Type::kString:
        return text(*tag.as<std::string>());
      case Type::kList:
        return list(*tag.as<List>());
      case Type::kCompound:
        return compound(*tag.as<Compound>());
      case Type::kIntArray:
        return array(*tag.as<IntArray>());
      case Type::kLongArray:
        return array(*tag.as<LongArray>());
      case Type::kEnd:
        break;
    }
  }

 private:
  ByteArray& out_;
};

}  // namespace

ByteArray serialise(const Tree& tree) {
  ByteArray out;
  Writer writer(out);
  // The tree does not store the root's type byte, as parse() accepts no other, so it is added
  // here.
  out.push_back(kCompoundType);
  writer.text(tree.rootName);
  writer.compound(tree.root);
  out.insert(out.end(), tree.trailing.begin(), tree.trailing.end());
  return out;
}

}  // namespace tagtree
