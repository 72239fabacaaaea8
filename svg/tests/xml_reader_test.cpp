/*
 * Feeds markup strings to read_xml and checks the flat document it returns, in which nodes point
 * to each other by index and attributes sit in one shared list. The tests cover tree links,
 * namespaces, entities, limits on elements and nesting, memory use and error messages. A result
 * must be tested before it is dereferenced, since a failed read carries only an error string. The
 * external entity test writes its own files to the test temp directory and removes them at the
 * end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "svg/xml_reader.h"

namespace brendosta::svg {
namespace {

// Joins every text run and every attribute value, so one search finds a string wherever the reader
// may have put it.
std::string all_text(const XmlDocument& doc) {
    std::string out;
    for (std::uint32_t i = 0; i < doc.nodes.size(); ++i)
        if (doc.nodes[i].text) out += doc.text(i);
    for (const auto& a : doc.attributes)
        out += doc.value(a);
    return out;
}

TEST(SvgXmlReaderTest, BuildsElementsAttributesAndNamespaces) {
    auto doc = read_xml(
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xl='http://www.w3.org/1999/xlink' width='1'>"
        "<use xl:href='#a' x='2'/>t<![CDATA[<u>]]><g/></svg>");
    ASSERT_TRUE(doc) << doc.error();
    // Counts svg, use and g; the text run has a node too but is not an element.
    ASSERT_EQ(doc->element_count, 3u);
    EXPECT_EQ(doc->node_name(0), "svg");
    EXPECT_EQ(doc->nodes[0].ns, static_cast<std::uint32_t>(XmlNs::svg));
    std::uint32_t use = doc->nodes[0].first_child;
    EXPECT_EQ(doc->node_name(use), "use");
    // The markup binds the prefix xl, so this lookup works by namespace address and not by the
    // spelling of the prefix. The next lookup shows that a prefixed attribute is not found as a
    // plain one.
    const XmlAttribute* href = doc->find_attribute(use, XmlNs::xlink, "href");
    ASSERT_NE(href, nullptr);
    EXPECT_EQ(doc->value(*href), "#a");
    EXPECT_EQ(doc->find_attribute(use, XmlNs::none, "href"), nullptr);
    // The text run and the CDATA section merge into one run, then the g.
    std::uint32_t text = doc->nodes[use].next_sibling;
    ASSERT_TRUE(doc->nodes[text].text);
    EXPECT_EQ(doc->text(text), "t<u>");
    std::uint32_t g = doc->nodes[text].next_sibling;
    EXPECT_EQ(doc->node_name(g), "g");
    EXPECT_EQ(doc->nodes[g].parent, 0u);
    EXPECT_EQ(doc->nodes[0].last_child, g);
}

TEST(SvgXmlReaderTest, ErrorsCarryTheReadersMessage) {
    EXPECT_EQ(read_xml("").error(), "SVG data parsing failed cause the document is empty");
    EXPECT_EQ(read_xml("\xFF\xFE<").error(), "provided data has not an UTF-8 encoding");
    auto bad = read_xml("<svg><g></svg>");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("SVG data parsing failed cause ")) << bad.error();
    // Some detail must follow the fixed prefix.
    EXPECT_GT(bad.error().size(), std::string("SVG data parsing failed cause ").size());
}

TEST(SvgXmlReaderTest, ExternalEntitiesBringNothingIn) {
    std::string path = ::testing::TempDir() + "svg_secret.txt";
    {
        std::ofstream f(path);
        f << "TOPSECRET";
    }
    // The same file is named once as a file address and once as a bare path, to cover both ways of
    // resolving it.
    std::string markup = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file://" + path +
                         "'><!ENTITY y SYSTEM '" + path + "'>]><svg a='1'>&x;&y;</svg>";
    auto doc = read_xml(markup);
    // Refusing the markup and reading it without the file's content are both accepted.
    if (doc) {
        EXPECT_EQ(all_text(*doc).find("TOPSECRET"), std::string::npos);
    }
    // Also through a parameter entity and an external DTD subset.
    std::string dtd = ::testing::TempDir() + "svg_secret.dtd";
    {
        std::ofstream f(dtd);
        f << "<!ENTITY z 'TOPSECRET'>";
    }
    // The DTD file is offered twice, as the external subset and through the parameter entity;
    // either one would define z.
    auto doc2 = read_xml("<!DOCTYPE svg SYSTEM '" + dtd + "' [<!ENTITY % p SYSTEM '" + dtd +
                         "'> %p;]><svg>&z;</svg>");
    if (doc2) {
        EXPECT_EQ(all_text(*doc2).find("TOPSECRET"), std::string::npos);
    }
    std::remove(path.c_str());
    std::remove(dtd.c_str());
}

TEST(SvgXmlReaderTest, InternalEntitiesExpand) {
    // One entity is used in a namespace declaration and one in text, so expansion has to happen
    // before the namespace is matched.
    auto doc = read_xml(
        "<!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2000/svg'><!ENTITY t 'hi'>]>"
        "<svg xmlns='&ns;'><text>&t;</text></svg>");
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->nodes[0].ns, static_cast<std::uint32_t>(XmlNs::svg));
    EXPECT_EQ(all_text(*doc).find("hi") != std::string::npos, true);
}

TEST(SvgXmlReaderTest, EntityBombFails) {
    std::string s = "<!DOCTYPE svg [<!ENTITY a0 'aaaaaaaaaa'>";
    // Each level refers ten times to the one before: a0 is 10 letters, a1 is 100, and a9 would be
    // 10^10, from well under a kilobyte of markup.
    for (int i = 1; i <= 9; ++i) {
        s += "<!ENTITY a" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            s += "&a" + std::to_string(i - 1) + ";";
        s += "'>";
    }
    s += "]><svg a='&a9;'>&a9;</svg>";
    auto doc = read_xml(s);
    ASSERT_FALSE(doc);
    EXPECT_TRUE(doc.error().starts_with("SVG data parsing failed cause ")) << doc.error();
}

TEST(SvgXmlReaderTest, LargeDataUrlAttributeParses) {
    std::string big(12 * 1024 * 1024, 'A');
    auto doc = read_xml("<svg><image href='data:image/png;base64," + big + "'/></svg>");
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->attributes.size(), 1u);
    // The prefix "data:image/png;base64," is 22 characters long, so nothing was cut from the
    // value.
    EXPECT_EQ(doc->value(doc->attributes[0]).size(), big.size() + 22);
}

TEST(SvgXmlReaderTest, ElementLimitStopsReading) {
    std::string s = "<svg>";
    for (int i = 0; i < 20; ++i)
        s += "<g/>";
    s += "</svg>";
    XmlReadOptions options;
    options.max_elements = 10;
    EXPECT_EQ(read_xml(s, options).error(), "the maximum number of SVG elements has been reached");
    // There are 21 elements, the svg and 20 g, so a document that exactly reaches the limit still
    // passes.
    options.max_elements = 21;
    EXPECT_TRUE(read_xml(s, options));
}

TEST(SvgXmlReaderTest, EntityMadeNestingMeetsTheDepthLimit) {
    std::string open, close;
    for (int i = 0; i < 40; ++i)
        open += "<g>", close += "</g>";
    std::string s = "<!DOCTYPE svg [<!ENTITY o '" + open + "'><!ENTITY c '" + close + "'>]><svg>";
    // Thirty uses of 40 open tags ask for 1200 nested g elements, though the body itself spells
    // out none.
    for (int i = 0; i < 30; ++i)
        s += "&o;";
    for (int i = 0; i < 30; ++i)
        s += "&c;";
    s += "</svg>";
    auto doc = read_xml(s);
    ASSERT_FALSE(doc);
    EXPECT_TRUE(doc.error().starts_with("SVG data parsing failed cause ")) << doc.error();
}

TEST(SvgXmlReaderTest, CompactDomStaysSmall) {
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg'>\n";
    for (int i = 0; i < 20000; ++i)
        s += "<rect x='" + std::to_string(i) + "' y='10' width='20' height='30' fill='#ff0000'/>\n";
    s += "</svg>";
    auto doc = read_xml(s);
    ASSERT_TRUE(doc);
    // The bound scales with the input. A rect line is about 63 bytes, which leaves some 378 for
    // the element, its five attributes and the line break after it.
    EXPECT_LE(doc->memory_bytes(), 6 * s.size());
}

}  // namespace
}  // namespace brendosta::svg
