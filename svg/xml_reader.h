#pragma once
// XML bytes to a compact DOM: interned names, resolved namespaces, attributes in document order, text as
// child nodes. libxml2 does the reading through SAX2 with its traps closed; none of its types leave
// xml_reader.cpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::svg {

inline constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

// The namespaces the SVG reader knows; any other namespace URI gets an id past these.
enum class XmlNs : std::uint32_t { none = 0, svg = 1, xlink = 2, xml = 3, first_other = 4 };
inline constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
inline constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

struct XmlAttribute {
    std::uint32_t ns = 0;
    std::uint32_t name = 0;  // interned local name
    std::uint32_t value_offset = 0;
    std::uint32_t value_length = 0;
};

// An element or a text run. Text runs have `text` set and no name; their value is the run's characters.
struct XmlNode {
    std::uint32_t ns = 0;
    std::uint32_t name = 0;
    std::uint32_t parent = kNoNode;
    std::uint32_t first_child = kNoNode;
    std::uint32_t last_child = kNoNode;
    std::uint32_t next_sibling = kNoNode;
    std::uint32_t attr_begin = 0;
    std::uint32_t attr_count = 0;
    std::uint32_t value_offset = 0;  // text runs
    std::uint32_t value_length = 0;
    bool text = false;
};

struct XmlDocument {
    std::vector<XmlNode> nodes;  // nodes[0] is the root element
    std::vector<XmlAttribute> attributes;
    std::vector<std::string> names;       // interned local names; names[0] is ""
    std::vector<std::string> namespaces;  // by XmlNs id
    std::string pool;                     // attribute values and text
    std::size_t element_count = 0;
    bool external_entity_refused = false;  // a reference to one was met and left empty

    std::string_view name(std::uint32_t id) const { return names[id]; }
    std::string_view node_name(std::uint32_t node) const { return names[nodes[node].name]; }
    std::string_view value(const XmlAttribute& a) const {
        return std::string_view(pool).substr(a.value_offset, a.value_length);
    }
    std::string_view text(std::uint32_t node) const {
        return std::string_view(pool).substr(nodes[node].value_offset, nodes[node].value_length);
    }
    // The attribute's value by namespace and local name, or none.
    const XmlAttribute* find_attribute(std::uint32_t node, XmlNs ns, std::string_view local) const;
    // The interned id of a name, or 0 when the document never used it.
    std::uint32_t find_name(std::string_view local) const;
    std::size_t memory_bytes() const;
};

struct XmlReadOptions {
    std::size_t max_elements = 1'000'000;
};

// Reads UTF-8 XML. Internal entities are expanded (with libxml2's amplification guard unless the bytes
// hold no "<!ENTITY"); external entities, DTDs, XInclude and the network are never loaded. Errors are the
// texts the SVG import shows: "SVG data parsing failed cause {message}", "the maximum number of SVG
// elements has been reached".
tl::expected<XmlDocument, std::string> read_xml(std::string_view bytes, const XmlReadOptions& options = {});

}  // namespace brendosta::svg
