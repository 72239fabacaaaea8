/*
 * Turns UTF-8 XML into a flat XmlDocument by running libxml2's SAX2 parser with callbacks that
 * write into a Builder. The Builder lives on read_xml's stack and is reached through the parser
 * context's _private pointer, or through the thread-local t_reading when the entity loader is
 * called. on_start appends a node and makes it current, on_characters hangs text under it, and
 * on_end moves back to the parent, so nodes lie in document order, linked by index. Once an error
 * is recorded, these callbacks add nothing more and read_xml returns that error.
 */
#include "svg/xml_reader.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "base/unicode.h"

namespace brendosta::svg {

namespace {

// Deeper than the nesting measure lets through (512) so that only entity-made nesting meets it.
constexpr unsigned kMaxDepth = 1024;

struct Builder;
// The reading on this thread, told when one of its external entities is refused.
thread_local Builder* t_reading = nullptr;
void note_refused_entity();

// Any external entity (SYSTEM or PUBLIC, file or network) is refused: SVG content never reads a file.
xmlParserInputPtr refuse_external_entity(const char*, const char*, xmlParserCtxtPtr) {
    note_refused_entity();
    return nullptr;
}

void install_refusing_loader() {
    // The loader and the depth limit are libxml2 globals, so they are set once per process, before
    // read_xml makes its parser context.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuse_external_entity);
        xmlParserMaxDepth = kMaxDepth;
    });
}

struct Builder {
    XmlDocument doc;
    std::unordered_map<std::string, std::uint32_t> name_ids;
    std::unordered_map<std::string, std::uint32_t> ns_ids;
    std::uint32_t current = kNoNode;
    unsigned depth = 0;
    unsigned keep_blank_depth = 0;  // inside text content or a style sheet, blank runs matter
    std::size_t max_elements = 0;
    std::string error;
    bool element_limit = false;
    bool root_done = false;
    xmlParserCtxtPtr ctxt = nullptr;

    std::uint32_t intern_name(const xmlChar* s) {
        std::string key(reinterpret_cast<const char*>(s));
        // The new id is the index the string is about to take, so the size is read before
        // push_back. key is passed as an lvalue: the map copies it, and it can still be moved into
        // names.
        auto [it, inserted] = name_ids.try_emplace(key, static_cast<std::uint32_t>(doc.names.size()));
        if (inserted) doc.names.push_back(std::move(key));
        return it->second;
    }
    std::uint32_t intern_ns(const xmlChar* uri) {
        if (uri == nullptr || *uri == 0) return 0;
        std::string key(reinterpret_cast<const char*>(uri));
        auto [it, inserted] = ns_ids.try_emplace(key, static_cast<std::uint32_t>(doc.namespaces.size()));
        if (inserted) doc.namespaces.push_back(std::move(key));
        return it->second;
    }
    std::uint32_t store(const char* s, std::size_t n) {
        auto off = static_cast<std::uint32_t>(doc.pool.size());
        doc.pool.append(s, n);
        return off;
    }
    void stop(std::string message) {
        if (error.empty()) error = std::move(message);
        xmlStopParser(ctxt);
    }
    // Links node id in constant time as the last child of current. The node must already be in
    // doc.nodes, since a push_back could leave the references taken here dangling.
    void append_child(std::uint32_t id) {
        XmlNode& n = doc.nodes[id];
        n.parent = current;
        if (current == kNoNode) return;
        XmlNode& p = doc.nodes[current];
        if (p.last_child == kNoNode)
            p.first_child = id;
        else
            doc.nodes[p.last_child].next_sibling = id;
        p.last_child = id;
    }
};

Builder& builder_of(void* ctx) {
    return *static_cast<Builder*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

bool keeps_blank_text(std::string_view name) {
    return name == "text" || name == "style" || name == "title" || name == "desc";
}

void on_start(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
              int nb_attributes, int, const xmlChar** attrs) {
    Builder& b = builder_of(ctx);
    if (!b.error.empty()) return;
    if (b.root_done) return;  // libxml2 refuses a second root itself
    // Tested before the node is made, so max_elements itself is still accepted: with a limit of 2,
    // the third start tag stops the parse.
    if (b.doc.element_count >= b.max_elements) {
        b.element_limit = true;
        b.stop("the maximum number of SVG elements has been reached");
        return;
    }
    if (++b.depth > kMaxDepth) {
        b.stop(fmt::format("SVG data parsing failed cause elements nested more than {} deep", kMaxDepth));
        return;
    }
    auto id = static_cast<std::uint32_t>(b.doc.nodes.size());
    XmlNode node;
    node.ns = b.intern_ns(uri);
    node.name = b.intern_name(localname);
    // The loop pushes this element's attributes in one unbroken run, so begin and count find them:
    // with 5 already stored and 2 here, they are entries 5 and 6.
    node.attr_begin = static_cast<std::uint32_t>(b.doc.attributes.size());
    node.attr_count = static_cast<std::uint32_t>(nb_attributes);
    for (int i = 0; i < nb_attributes; ++i) {
        // SAX2 passes five pointers per attribute: local name, prefix, namespace URI, value start
        // and value end. The value is not null-terminated, so its length comes from the last two.
        const xmlChar** a = attrs + 5 * i;
        XmlAttribute attr;
        attr.ns = b.intern_ns(a[2]);
        attr.name = b.intern_name(a[0]);
        auto len = static_cast<std::size_t>(a[4] - a[3]);
        attr.value_offset = b.store(reinterpret_cast<const char*>(a[3]), len);
        attr.value_length = static_cast<std::uint32_t>(len);
        b.doc.attributes.push_back(attr);
    }
    b.doc.nodes.push_back(node);
    b.append_child(id);
    b.current = id;
    ++b.doc.element_count;
    // Inside a blank-keeping element every descendant raises the count too, so on_end can lower it
    // without looking at names: a tspan in a text takes it from 1 to 2, and the two end tags bring
    // it back to 0.
    if (b.keep_blank_depth > 0 || keeps_blank_text(b.doc.names[node.name])) ++b.keep_blank_depth;
}

void on_end(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    Builder& b = builder_of(ctx);
    if (!b.error.empty() || b.current == kNoNode) return;
    if (b.keep_blank_depth > 0) --b.keep_blank_depth;
    --b.depth;
    b.current = b.doc.nodes[b.current].parent;
    if (b.current == kNoNode) b.root_done = true;
}

void on_characters(void* ctx, const xmlChar* ch, int len) {
    Builder& b = builder_of(ctx);
    if (!b.error.empty() || b.current == kNoNode || len <= 0) return;
    const char* s = reinterpret_cast<const char*>(ch);
    auto n = static_cast<std::size_t>(len);
    XmlNode& parent = b.doc.nodes[b.current];
    if (parent.last_child != kNoNode) {
        XmlNode& last = b.doc.nodes[parent.last_child];
        // libxml2 may deliver one run in several calls. The last run can grow in place only while
        // its value ends where pool ends. This comes before the blank test, so a blank piece that
        // follows other text is kept even where blank runs are dropped.
        if (last.text && last.value_offset + last.value_length == b.doc.pool.size()) {
            b.doc.pool.append(s, n);
            last.value_length += static_cast<std::uint32_t>(n);
            return;
        }
    }
    if (b.keep_blank_depth == 0) {
        bool blank = true;
        for (std::size_t i = 0; i < n && blank; ++i)
            blank = s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r';
        if (blank) return;
    }
    auto id = static_cast<std::uint32_t>(b.doc.nodes.size());
    XmlNode node;
    node.text = true;
    node.value_offset = b.store(s, n);
    node.value_length = static_cast<std::uint32_t>(n);
    b.doc.nodes.push_back(node);
    b.append_child(id);
}

void note_refused_entity() {
    // The loader is the whole process's, and libxml2 calls it with a context of its own for the entity:
    // the reading under way on this thread is the one that met it.
    if (t_reading != nullptr) t_reading->doc.external_entity_refused = true;
}

void on_error(void* ctx, xmlErrorPtr error) {
    // Warnings are ignored, but recoverable errors count as well as fatal ones, so either makes
    // read_xml fail.
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    Builder& b = builder_of(ctx);
    if (!b.error.empty()) return;
    std::string message = error->message != nullptr ? error->message : "unknown error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    b.error = fmt::format("SVG data parsing failed cause {}", message);
}

}  // namespace

const XmlAttribute* XmlDocument::find_attribute(std::uint32_t node, XmlNs ns, std::string_view local) const {
    const XmlNode& n = nodes[node];
    for (std::uint32_t i = 0; i < n.attr_count; ++i) {
        const XmlAttribute& a = attributes[n.attr_begin + i];
        // Ids can be compared with XmlNs values because read_xml seeds the namespaces in that
        // order. An unprefixed attribute has namespace none, even on an SVG element.
        if (a.ns == static_cast<std::uint32_t>(ns) && names[a.name] == local) return &a;
    }
    return nullptr;
}

std::uint32_t XmlDocument::find_name(std::string_view local) const {
    // Entry 0 is the reserved empty name, which leaves 0 free to mean not found.
    for (std::size_t i = 1; i < names.size(); ++i)
        if (names[i] == local) return static_cast<std::uint32_t>(i);
    return 0;
}

std::size_t XmlDocument::memory_bytes() const {
    std::size_t total =
        nodes.capacity() * sizeof(XmlNode) + attributes.capacity() * sizeof(XmlAttribute) + pool.capacity();
    for (const auto& s : names)
        total += sizeof(std::string) + s.capacity();
    for (const auto& s : namespaces)
        total += sizeof(std::string) + s.capacity();
    return total;
}

tl::expected<XmlDocument, std::string> read_xml(std::string_view bytes, const XmlReadOptions& options) {
    if (bytes.empty())
        return tl::unexpected(std::string("SVG data parsing failed cause the document is empty"));
    if (!base::is_valid_utf8(bytes))
        return tl::unexpected(std::string("provided data has not an UTF-8 encoding"));
    // The size is cast to int for libxml2 below, and this is the largest value that fits.
    if (bytes.size() > 0x7FFFFFFFu)
        return tl::unexpected(std::string("SVG data parsing failed cause the document is too large"));
    install_refusing_loader();

    Builder b;
    b.max_elements = options.max_elements;
    b.doc.names.emplace_back();
    // Gives the known namespaces the ids of XmlNs: none 0, svg 1, xlink 2, xml 3. The next new URI
    // then gets 4, first_other. The size is read before emplace_back, so id and index agree.
    for (std::string_view ns : {std::string_view(), kSvgNamespace, kXlinkNamespace, kXmlNamespace})
        b.ns_ids.emplace(std::string(ns), static_cast<std::uint32_t>(b.doc.namespaces.size())),
            b.doc.namespaces.emplace_back(ns);
    b.doc.pool.reserve(bytes.size() / 2);

    // SAX2's own handlers keep entity declarations and substitution; elements and text come to us.
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Fills in the default SAX2 handlers, so the overrides below must come after it.
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = on_start;
    sax.endElementNs = on_end;
    sax.characters = on_characters;
    sax.cdataBlock = on_characters;
    sax.ignorableWhitespace = on_characters;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.reference = nullptr;
    sax.serror = on_error;
    sax.error = nullptr;
    sax.warning = nullptr;
    sax.fatalError = nullptr;
    sax.externalSubset = nullptr;  // never load an external DTD

    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
    if (ctxt == nullptr) return tl::unexpected(std::string("SVG data parsing failed cause out of memory"));
    xmlSAXHandlerPtr old_sax = ctxt->sax;
    ctxt->sax = &sax;
    ctxt->_private = &b;
    // The default handlers and the ones here all cast their ctx argument to a parser context, so
    // userData must be ctxt itself.
    ctxt->userData = ctxt;
    b.ctxt = ctxt;
    int flags = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOCDATA;
    // HUGE lifts the attribute and text caps real data URLs need, but also the entity-amplification guard.
    if (bytes.find("<!ENTITY") == std::string_view::npos) flags |= XML_PARSE_HUGE;
    xmlCtxtUseOptions(ctxt, flags);
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    // Saved and put back, not just cleared, so that a reading nested in another on this thread
    // would leave the outer one's pointer intact.
    Builder* const outer = t_reading;
    t_reading = &b;
    xmlParseDocument(ctxt);
    t_reading = outer;
    bool well_formed = ctxt->wellFormed != 0;
    // The default handlers may have built a document to hold entity declarations, and
    // xmlFreeParserCtxt does not free it.
    if (ctxt->myDoc != nullptr) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    // xmlFreeParserCtxt frees the handler struct its context holds. sax is on the stack, so the
    // context's own struct must go back first.
    ctxt->sax = old_sax;
    xmlFreeParserCtxt(ctxt);

    // The recorded message goes first, because the general text below would hide the actual cause.
    if (!b.error.empty()) return tl::unexpected(std::move(b.error));
    if (!well_formed)
        return tl::unexpected(std::string("SVG data parsing failed cause the XML is not well formed"));
    if (b.doc.nodes.empty())
        return tl::unexpected(std::string("SVG data parsing failed cause the document is empty"));
    return std::move(b.doc);
}

}  // namespace brendosta::svg
