/*
 * Turns an edited XML tree back into the text it was parsed from, copying the source bytes of what
 * did not change. Splicer first marks the edited nodes that differ from their origins, children
 * before parents, then walks down from the root: a clean subtree is copied as one range of the
 * text, and a dirty element gets a rebuilt start tag around its children. Ranges come from the
 * parser's node offsets, so the text must be the very UTF-8 the source tree was parsed from, which
 * ToUtf8 makes. Any disagreement between text and tree ends the splice with false. On the way out,
 * the sinks turn UTF-8 back into the file's encoding or replace a string, holding back whatever a
 * cut between pieces leaves undecided.
 */
#include "SvgSplice.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace host::svg::detail {

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads size bytes at i as one number, most significant byte first when big. The caller makes sure
// that i + size lies within b. Little-endian 3D D8 is read from its last byte back and gives
// 0xD83D.
uint32_t Unit(const std::string& b, size_t i, size_t size, bool big) {
  uint32_t v = 0;
  for (size_t k = 0; k < size; ++k) {
    const uint32_t byte = static_cast<unsigned char>(b[i + (big ? k : size - 1 - k)]);
    v = (v << 8) | byte;
  }
  return v;
}

// The code points of UTF-8 text; a broken sequence counts its first byte as a Latin-1 character.
// With more to come, a sequence cut off at the end is left for then: returns where it begins
// (the size when nothing is left).
template <typename F>
size_t ForEachCodePoint(std::string_view s, F&& f, bool moreToCome = false) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The sequence length from the lead byte's high bits: 110 means 2 bytes, 1110 means 3, 11110
    // means 4. A continuation byte or any other pattern gives 0 and is handed on as a single
    // character.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n != 0 && i + n > s.size() && moreToCome) return i;
    if (n == 0 || i + n > s.size()) {
      f(c);
      ++i;
      continue;
    }
    uint32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      v = (v << 6) | (d & 0x3F);
    }
    // Only the lead byte is used up, so the bytes after it are looked at again and a valid
    // character right behind a broken sequence is still found.
    if (!ok) {
      f(c);
      ++i;
      continue;
    }
    f(v);
    i += n;
  }
  return s.size();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Tab and line breaks go out as character references, because an XML parser turns literal ones in
// an attribute value into spaces. A quote is escaped only when it is the kind that encloses the
// value.
template <typename Out>
void EscapeAttribute(Out& out, std::string_view v, char quote) {
  for (char c : v) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += quote == '"' ? "&quot;" : "\""; break;
      case '\'': out += quote == '\'' ? "&apos;" : "'"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

// Escaping '>' too keeps "]]>" out of the text, which XML does not allow in character data.
template <typename Out>
void EscapeText(Out& out, std::string_view v) {
  for (char c : v) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

// Thrown wherever the text is not what the tree's offsets promise; Splice catches it and returns
// false.
struct Mismatch {};

// One attribute of a start tag in the source text: the white space before it, its name, and
// its value between quotes.
struct AttributeText {
  size_t begin;  // the white space before the name
  std::string_view name;
  size_t valueBegin, valueEnd;  // inside the quotes
  char quote;
};

struct StartTag {
  size_t nameEnd;  // after the element's name
  std::vector<AttributeText> attributes;
  size_t attributesEnd;  // after the last attribute (or the name)
  size_t end;            // after '>'
  bool selfClosing;
};

// Serves one Run. The text, the origins and the late values are referred to, not copied, and must
// outlive it.
class Splicer {
 public:
  Splicer(std::string_view text, const Origins& origins, const LateValues* late)
      : text_(text), origins_(origins), late_(late) {}

  bool Run(const pugi::xml_document& source, const pugi::xml_document& edited, Output& out) {
    const pugi::xml_node root = edited.document_element(), sourceRoot = source.document_element();
    // The edited root must descend from the source's root, since the text around the root is taken
    // over as it stands. Nothing has been written yet when this fails.
    if (!root || Origin(root) != sourceRoot) return false;
    MarkDirty(root);
    // Dirtiness climbs from a node to all its ancestors, so a clean root means that nothing inside
    // it changed.
    if (!Dirty(root)) {
      out.append(text_);
      return true;
    }
    const size_t start = Start(sourceRoot), end = End(sourceRoot);
    out.append(text_.substr(0, start));
    Emit(root, out);
    out.append(text_.substr(end));
    return true;
  }

 private:
  pugi::xml_node Origin(const pugi::xml_node& n) const {
    auto it = origins_.find(n.internal_object());
    return it == origins_.end() ? pugi::xml_node() : it->second;
  }

  // Where a node of the source begins in the text.
  size_t Start(const pugi::xml_node& n) const {
    // The parser's offset points at an element's or instruction's name, or at the content of text,
    // CDATA and comments. The markup before it is therefore checked and stepped back over: 1
    // character for "<", 4 for "<!--", 9 for "<![CDATA[".
    const ptrdiff_t at = n.offset_debug();
    if (at < 0) throw Mismatch{};
    const size_t o = static_cast<size_t>(at);
    auto expect = [&](size_t back, std::string_view lead) {
      if (o < back || text_.substr(o - back, lead.size()) != lead) throw Mismatch{};
      return o - back;
    };
    switch (n.type()) {
      case pugi::node_element: {
        const size_t s = expect(1, "<");
        if (text_.substr(o, std::strlen(n.name())) != n.name()) throw Mismatch{};
        return s;
      }
      case pugi::node_pcdata:
        if (o >= text_.size()) throw Mismatch{};
        return o;
      case pugi::node_cdata: return expect(9, "<![CDATA[");
      case pugi::node_comment: return expect(4, "<!--");
      case pugi::node_pi:
      case pugi::node_declaration: return expect(2, "<?");
      default: throw Mismatch{};
    }
  }

  // Where a node of the source ends: where the node after it begins, else where its parent's
  // end tag does. Every text between nodes inside the root is a node of its own.
  size_t End(const pugi::xml_node& n) {
    // Climbs while the node is a last child, until an end is known, then works back down. In
    // "<g><a/></g>" with g ending at 11, the last '<' before that is at 7, so a ends at 7. Being a
    // loop, it does not use up the call stack on deep nesting.
    std::vector<pugi::xml_node> chain;
    pugi::xml_node cur = n;
    size_t base = 0;
    for (;;) {
      if (auto m = ends_.find(cur.internal_object()); m != ends_.end()) {
        base = m->second;
        break;
      }
      if (pugi::xml_node next = cur.next_sibling()) {
        base = Start(next);
        break;
      }
      // The root with nothing after it ends behind the last '>' of the text.
      if (cur.parent().type() == pugi::node_document) {
        const size_t gt = text_.rfind('>');
        if (gt == std::string_view::npos) throw Mismatch{};
        base = gt + 1;
        break;
      }
      chain.push_back(cur);
      cur = cur.parent();
    }
    // Every end found is kept, so later calls for nodes under the same ancestors stop climbing
    // here.
    ends_[cur.internal_object()] = base;
    // Each node of the chain is the last child of the one after it: it ends where that one's
    // end tag begins.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      // Without this, base - 1 would wrap around and the search would start from the end of the
      // text.
      if (base == 0) throw Mismatch{};
      const size_t lt = text_.rfind('<', base - 1);
      if (lt == std::string_view::npos) throw Mismatch{};
      base = lt;
      ends_[it->internal_object()] = base;
    }
    return base;
  }

  // Reads the start tag from the text itself, because what must be copied is each attribute's
  // spacing, quotes and undecoded value. The scan is strict: anything but name, '=' and a quoted
  // value throws Mismatch.
  StartTag ParseStartTag(const pugi::xml_node& n) const {
    StartTag t{};
    size_t i = Start(n) + 1 + std::strlen(n.name());
    t.nameEnd = t.attributesEnd = i;
    for (;;) {
      // White space belongs to the attribute that follows it, so dropping an attribute drops its
      // spacing too. White space before the closing '>' stays outside attributesEnd and is copied
      // with the closing.
      const size_t before = i;
      while (i < text_.size() && IsSpace(text_[i])) ++i;
      if (i >= text_.size()) throw Mismatch{};
      if (text_[i] == '>') {
        t.end = i + 1;
        return t;
      }
      if (text_[i] == '/' && i + 1 < text_.size() && text_[i + 1] == '>') {
        t.end = i + 2;
        t.selfClosing = true;
        return t;
      }
      const size_t nameBegin = i;
      while (i < text_.size() && !IsSpace(text_[i]) && text_[i] != '=') ++i;
      const std::string_view name = text_.substr(nameBegin, i - nameBegin);
      while (i < text_.size() && IsSpace(text_[i])) ++i;
      if (i >= text_.size() || text_[i] != '=' || name.empty()) throw Mismatch{};
      ++i;
      while (i < text_.size() && IsSpace(text_[i])) ++i;
      if (i >= text_.size() || (text_[i] != '"' && text_[i] != '\'')) throw Mismatch{};
      const char quote = text_[i];
      const size_t close = text_.find(quote, i + 1);
      if (close == std::string_view::npos) throw Mismatch{};
      t.attributes.push_back({before, name, i + 1, close, quote});
      i = close + 1;
      t.attributesEnd = i;
    }
  }

  // Order counts as well as names and values. A late attribute is empty in the edited tree, so it
  // differs here whenever its source value is not empty.
  static bool SameAttributes(const pugi::xml_node& a, const pugi::xml_node& b) {
    pugi::xml_attribute p = a.first_attribute(), q = b.first_attribute();
    for (; p && q; p = p.next_attribute(), q = q.next_attribute())
      if (std::strcmp(p.name(), q.name()) != 0 || std::strcmp(p.value(), q.value()) != 0) return false;
    return !p && !q;
  }

  // A node is dirty when it, or anything inside it, is not as it was read: new, of another name,
  // value or attributes, or with other children in another order.
  void MarkDirty(const pugi::xml_node& root) {
    // Lists the subtree with parents before children, following sibling and parent links instead
    // of recursing.
    std::vector<pugi::xml_node> order;
    for (pugi::xml_node n = root; n;) {
      order.push_back(n);
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && n != root && !n.next_sibling()) n = n.parent();
      n = n && n != root ? n.next_sibling() : pugi::xml_node();
    }
    // Going backwards reaches every child before its parent, so the children's marks are final
    // when the parent looks them up.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const pugi::xml_node e = *it, o = Origin(e);
      bool dirty = !o || o.type() != e.type() || std::strcmp(o.name(), e.name()) != 0 ||
                   std::strcmp(o.value(), e.value()) != 0 || !SameAttributes(o, e);
      pugi::xml_node c = e.first_child(), d = o ? o.first_child() : pugi::xml_node();
      // Each child must come from the source child in the same place. Swapping two unchanged
      // children makes only the parent and its ancestors dirty; the two are still copied byte for
      // byte.
      for (; !dirty && c && d; c = c.next_sibling(), d = d.next_sibling())
        if (Origin(c) != d || dirty_.count(c.internal_object())) dirty = true;
      // A child left over on either side means one was added or removed.
      if (c || d) dirty = true;
      if (dirty) dirty_.insert(e.internal_object());
    }
  }

  bool Dirty(const pugi::xml_node& n) const { return dirty_.count(n.internal_object()) != 0; }

  // An attribute's value, made now when the tree does not hold it.
  std::string_view ValueOf(const pugi::xml_attribute& a) {
    if (late_) {
      const std::string_view v = late_->Value(a, scratch_);
      if (v.data()) return v;
    }
    return a.value();
  }

  // What comes before the children of an element and what after them.
  std::pair<std::string, std::string> Tags(const pugi::xml_node& e) {
    std::string head, tail;
    const pugi::xml_node o = Origin(e);
    const bool children = static_cast<bool>(e.first_child());
    // A new element has no text to keep and is written afresh, self-closing when it has no
    // children.
    if (!o || o.type() != pugi::node_element) {
      head = "<";
      head += e.name();
      for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        head += ' ';
        head += a.name();
        head += "=\"";
        EscapeAttribute(head, ValueOf(a), '"');
        head += '"';
      }
      if (children) {
        head += '>';
        tail = std::string("</") + e.name() + ">";
      } else {
        head += "/>";
      }
      return {head, tail};
    }
    const StartTag t = ParseStartTag(o);
    const size_t start = Start(o);
    const bool sameName = std::strcmp(o.name(), e.name()) == 0;
    head = "<";
    head += e.name();
    // The edited element's attributes decide what is written and in which order; one that was
    // removed is never visited and so disappears.
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
      // An attribute given twice (the parser keeps both) is matched by its place among those of
      // its name.
      size_t nth = 0;
      // With two attributes of one name, the second has nth = 1 and is matched with the second of
      // that name, both in the text and in the source node.
      for (pugi::xml_attribute b = e.first_attribute(); b != a; b = b.next_attribute())
        if (std::strcmp(b.name(), a.name()) == 0) ++nth;
      const AttributeText* was = nullptr;
      size_t seen = 0;
      for (const auto& at : t.attributes)
        if (at.name == a.name() && seen++ == nth) was = &at;
      // The decoded source value is needed for the comparison, as the text may spell the same
      // value with character references.
      pugi::xml_attribute wasValue;
      seen = 0;
      for (pugi::xml_attribute b = o.first_attribute(); b; b = b.next_attribute())
        if (std::strcmp(b.name(), a.name()) == 0 && seen++ == nth) wasValue = b;
      const std::string_view value = ValueOf(a);
      if (!was || !wasValue) {
        head += ' ';
        head += a.name();
        head += "=\"";
        EscapeAttribute(head, value, '"');
        head += '"';
      } else if (value == wasValue.value()) {
        // Copies from the white space before the name through the closing quote, hence the + 1.
        head.append(text_.substr(was->begin, was->valueEnd + 1 - was->begin));
      } else {
        // Keeps the spacing, the name and the opening quote; the new value is escaped for that
        // same kind of quote.
        head.append(text_.substr(was->begin, was->valueBegin - was->begin));
        EscapeAttribute(head, value, was->quote);
        head += was->quote;
      }
    }
    std::string close(text_.substr(t.attributesEnd, t.end - t.attributesEnd));
    // A self-closing element that gained children needs an end tag: " />" becomes " >" and the
    // tail is made from the name. One with an end tag keeps it even when its children are gone.
    if (t.selfClosing) {
      if (children) {
        close.erase(close.size() - 2, 1);  // "/>" becomes ">"
        tail = std::string("</") + e.name() + ">";
      }
    } else {
      const size_t end = End(o);
      if (sameName) {
        const size_t lt = text_.rfind('<', end - 1);
        // A '<' before the start tag's end would be the start tag itself, so no end tag was found
        // where the tree promises one.
        if (lt == std::string_view::npos || lt < t.end) throw Mismatch{};
        tail.assign(text_.substr(lt, end - lt));
      } else {
        tail = std::string("</") + e.name() + ">";
      }
    }
    (void)start;
    head += close;
    return {head, tail};
  }

  void EmitOther(const pugi::xml_node& n, Output& out) {
    switch (n.type()) {
      case pugi::node_pcdata: EscapeText(out, n.value()); break;
      case pugi::node_cdata: out += "<![CDATA["; out += n.value(); out += "]]>"; break;
      case pugi::node_comment: out += "<!--"; out += n.value(); out += "-->"; break;
      case pugi::node_pi:
        out += "<?";
        out += n.name();
        if (*n.value()) out += ' ', out += n.value();
        out += "?>";
        break;
      default: break;
    }
  }

  // Writes a dirty element, without recursion.
  void Emit(const pugi::xml_node& top, Output& out) {
    // An element whose start tag is written: the child to write next, and the text that closes it
    // after the last one.
    struct Frame {
      pugi::xml_node next;
      std::string tail;
    };
    std::vector<Frame> stack;
    auto open = [&](const pugi::xml_node& e) {
      auto [head, tail] = Tags(e);
      out += head;
      stack.push_back({e.first_child(), std::move(tail)});
    };
    open(top);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (!f.next) {
        out += f.tail;
        stack.pop_back();
        continue;
      }
      const pugi::xml_node c = f.next;
      // Moved on before the child is opened, because opening pushes onto the stack and may move
      // its frames.
      f.next = c.next_sibling();
      const pugi::xml_node o = Origin(c);
      // A clean child needs an origin but not its old parent: one moved or copied elsewhere is
      // still written from its source range, with everything inside it.
      if (o && !Dirty(c)) {
        const size_t s = Start(o), e = End(o);
        if (e < s) throw Mismatch{};
        out.append(text_.substr(s, e - s));
      } else if (c.type() == pugi::node_element) {
        open(c);  // f may dangle now
      } else {
        EmitOther(c, out);
      }
    }
  }

  std::string_view text_;
  const Origins& origins_;
  const LateValues* late_;
  std::string scratch_;  // a late value, made while its tag is written
  // Holds nodes of the edited tree, while ends_ is keyed by nodes of the source tree.
  std::unordered_set<const void*> dirty_;
  std::unordered_map<const void*, size_t> ends_;
};

}  // namespace

bool ToUtf8(const std::string& bytes, pugi::xml_encoding encoding, std::string& out) {
  out.clear();
  switch (encoding) {
    case pugi::encoding_utf8: out = bytes; return true;
    case pugi::encoding_latin1:
      out.reserve(bytes.size());
      for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
      return true;
    case pugi::encoding_utf16_le:
    case pugi::encoding_utf16_be: {
      const bool big = encoding == pugi::encoding_utf16_be;
      // An odd last byte is left out.
      const size_t n = bytes.size() / 2;
      for (size_t i = 0; i < n;) {
        const uint32_t lead = Unit(bytes, 2 * i, 2, big);
        if (lead < 0xD800 || lead >= 0xE000) {
          AppendUtf8(out, lead);
          ++i;
        } else if (lead < 0xDC00 && i + 1 < n) {
          const uint32_t next = Unit(bytes, 2 * (i + 1), 2, big);
          if (next >= 0xDC00 && next < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((lead & 0x3FF) << 10) + (next & 0x3FF));
            i += 2;
          } else {
            // A lead without its trail yields nothing, and the unit after it is read again on its
            // own.
            ++i;
          }
        } else {
          ++i;
        }
      }
      return true;
    }
    case pugi::encoding_utf32_le:
    case pugi::encoding_utf32_be: {
      const bool big = encoding == pugi::encoding_utf32_be;
      for (size_t i = 0; i + 4 <= bytes.size(); i += 4) AppendUtf8(out, Unit(bytes, i, 4, big));
      return true;
    }
    default: return false;
  }
}

namespace {

// Appends the UTF-8 text in the encoding; with more to come, a character cut off at the end is
// left: returns how much of the text was taken.
size_t Encode(std::string_view text, pugi::xml_encoding encoding, std::string& out, bool moreToCome) {
  // Writes the low size bytes of v, highest first when big.
  auto put = [&](uint32_t v, size_t size, bool big) {
    for (size_t k = 0; k < size; ++k) {
      const size_t shift = 8 * (big ? size - 1 - k : k);
      out += static_cast<char>((v >> shift) & 0xFF);
    }
  };
  return ForEachCodePoint(text, [&](uint32_t c) {
    switch (encoding) {
      case pugi::encoding_latin1:
        // Latin-1 ends at 0xFF; U+20AC goes out as "&#8364;".
        if (c < 0x100) out += static_cast<char>(c);
        else out += "&#" + std::to_string(c) + ";";
        break;
      case pugi::encoding_utf16_le:
      case pugi::encoding_utf16_be: {
        const bool big = encoding == pugi::encoding_utf16_be;
        if (c < 0x10000) {
          put(c, 2, big);
        } else {
          // Splits a character above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
          // whose upper bits give D83D and whose low ten bits give DE00.
          put(0xD800 + ((c - 0x10000) >> 10), 2, big);
          put(0xDC00 + ((c - 0x10000) & 0x3FF), 2, big);
        }
        break;
      }
      default: put(c, 4, encoding == pugi::encoding_utf32_be); break;
    }
  }, moreToCome);
}

}  // namespace

std::string FromUtf8(std::string_view text, pugi::xml_encoding encoding) {
  if (encoding == pugi::encoding_utf8) return std::string(text);
  std::string out;
  out.reserve(text.size() * (encoding == pugi::encoding_latin1 ? 1 : 2));
  // No more text follows, so a sequence cut off at the end is written as broken bytes rather than
  // held back.
  Encode(text, encoding, out, false);
  return out;
}

void EncodingSink::Write(std::string_view bytes) {
  if (encoding_ == pugi::encoding_utf8) {
    next_.Write(bytes);
    return;
  }
  // What the last call left over goes in front. If C3 ends one piece and A9 begins the next, the
  // two are decoded together as U+00E9. At most 3 bytes wait, as a sequence has 4 at most.
  std::string text = std::move(carry_);
  text.append(bytes);
  std::string out;
  out.reserve(text.size() * (encoding_ == pugi::encoding_latin1 ? 1 : 2));
  const size_t taken = Encode(text, encoding_, out, true);
  carry_.assign(text, taken, std::string::npos);
  next_.Write(out);
}

// Has to be called after the last Write, or a waiting tail is lost. The tail's lead byte then
// counts as a Latin-1 character, as in FromUtf8.
void EncodingSink::Finish() {
  if (carry_.empty()) return;
  std::string out;
  Encode(carry_, encoding_, out, false);
  carry_.clear();
  next_.Write(out);
}

// from_ must not be empty, since the scan moves on by its length. Replacements go straight to the
// output and are not searched again.
void ReplacingSink::Write(std::string_view bytes) {
  std::string text = std::move(carry_);
  text.append(bytes);
  std::string out;
  size_t pos = 0;
  for (size_t at = text.find(from_); at != std::string::npos; at = text.find(from_, pos)) {
    out.append(text, pos, at - pos);
    out += to_;
    pos = at + from_.size();
  }
  // What may be the start of a `from` waits.
  const size_t keep = std::max(pos, text.size() - std::min(text.size(), from_.size() - 1));
  // With a from_ of "abcd" and the text "xxabcdab", pos is 6 and the last 3 characters begin at 5,
  // so keep is 6 and "ab" waits. Taking the larger of the two keeps characters already replaced
  // from being held back again.
  out.append(text, pos, keep - pos);
  carry_.assign(text, keep, std::string::npos);
  if (!out.empty()) next_.Write(out);
}

void ReplacingSink::Finish() {
  // The tail is shorter than from_, so it cannot hold a match and goes out unchanged.
  if (!carry_.empty()) next_.Write(carry_);
  carry_.clear();
}

// Only Mismatch becomes false; an exception from the sink passes through. The last piece stays
// gathered in out until the caller flushes it, and on false earlier pieces may already have
// reached the sink.
bool Splice(std::string_view text, const pugi::xml_document& source, const pugi::xml_document& edited,
            const Origins& origins, const LateValues* late, Output& out) {
  try {
    return Splicer(text, origins, late).Run(source, edited, out);
  } catch (const Mismatch&) {
    return false;
  }
}

}  // namespace host::svg::detail
