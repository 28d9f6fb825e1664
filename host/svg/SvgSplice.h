// Writing an edited XML tree as the text it was parsed from, with only the edited nodes changed:
// every node that is as it was read, where it was read, comes out as its bytes in the source
// text; a changed start tag keeps the text of its unchanged attributes; only new nodes and new
// attribute values are written afresh.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace host::svg::detail {

// The bytes of a file in the given encoding as UTF-8, the way pugixml converts them before it
// parses (a byte order mark included), so that node offsets index the result. False for an
// encoding this cannot convert.
bool ToUtf8(const std::string& bytes, pugi::xml_encoding encoding, std::string& out);
// UTF-8 text back in the encoding; a character Latin-1 cannot hold becomes a character reference.
std::string FromUtf8(std::string_view text, pugi::xml_encoding encoding);

// Which node of the source tree a node of the edited tree is, or is a copy of.
using Origins = std::unordered_map<const void*, pugi::xml_node>;

// Writes `edited` as `text` (the UTF-8 text `source` was parsed from with node offsets) with the
// edits spliced in. False when the text does not match the tree; out is then unspecified.
bool Splice(std::string_view text, const pugi::xml_document& source, const pugi::xml_document& edited,
            const Origins& origins, std::string& out);

}  // namespace host::svg::detail
