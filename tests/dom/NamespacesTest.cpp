// The rule that decides a start tag's declarations and prefixes, tried on names alone.
#include "dom/Namespaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::u16string_view kXml = u"http://www.w3.org/XML/1998/namespace";

Name Named(std::u16string_view name, std::u16string_view uri = u"")
{
    const std::size_t colon = name.find(u':');
    const std::u16string_view localName = colon == name.npos ? name : name.substr(colon + 1);
    return {name, colon == name.npos ? u"" : name.substr(0, colon), localName, uri};
}

Name Level1(std::u16string_view name)
{
    return {name, u"", u"", u""};
}

TagAttribute Attribute(const Name& name, std::u16string_view value = u"", bool isWritten = true)
{
    TagAttribute attribute;
    attribute.name = name;
    attribute.value = value;
    attribute.isWritten = isWritten;
    return attribute;
}

TagAttribute Declaration(std::u16string_view name, std::u16string_view uri)
{
    return Attribute(Named(name, u"http://www.w3.org/2000/xmlns/"), uri);
}

// What the tag writes after the element's name, as text.
std::string Written(const Namespaces& namespaces)
{
    std::u16string text;
    for (const Namespaces::Item& item : namespaces.items()) {
        text.push_back(u' ');
        if (!item.attribute) {
            text.append(item.prefix.empty() ? u"xmlns" : u"xmlns:").append(item.prefix);
            text.append(u"=").append(item.uri);
        } else if (item.prefix.empty()) {
            text.append(item.attribute->name.name);
        } else {
            text.append(item.prefix).append(u":").append(item.attribute->name.localName);
        }
    }
    return {text.begin(), text.end()};
}

struct Element {
    Name name;
    std::vector<TagAttribute> attributes{};
    std::vector<Binding> needs{};
    std::vector<Binding> given{}; // by the document type
};

// Opens each element inside the one before, and gives what each start tag writes.
std::vector<std::string> Plan(const std::vector<Element>& elements)
{
    Namespaces namespaces;
    std::vector<std::string> tags;
    for (const Element& element : elements) {
        if (!namespaces.open(element.name, element.attributes, element.needs, element.given))
            tags.push_back("unwritable");
        else
            tags.push_back(Written(namespaces));
    }
    return tags;
}

TEST(Namespaces, DeclaresWhatIsNeededOnceWhereItIsFirstNeeded)
{
    EXPECT_EQ(Plan({{Named(u"p:a", u"u")}, {Named(u"p:b", u"u")}, {Named(u"c", u"u")}}),
              (std::vector<std::string>{" xmlns:p=u", "", " xmlns=u"}));
    // A declaration that no name needs stays where it is, and holds for the elements inside.
    EXPECT_EQ(Plan({{Named(u"x:a", u"v"),
                     {Attribute(Named(u"k")), Declaration(u"xmlns", u"u"), Declaration(u"xmlns:x", u"v")}},
                    {Named(u"b", u"u")}}),
              (std::vector<std::string>{" xmlns:x=v k xmlns=u", ""}));
}

TEST(Namespaces, ADeclarationGivesWayToANameThatContradictsIt)
{
    EXPECT_EQ(Plan({{Named(u"p:a", u"u"), {Declaration(u"xmlns:p", u"v")}}}),
              (std::vector<std::string>{" xmlns:p=u"}));
    // An attribute keeps its own prefix, and the declaration of another namespace for it goes.
    EXPECT_EQ(Plan({{Named(u"r"), {Attribute(Named(u"a:k", u"urn:b")), Declaration(u"xmlns:a", u"urn:a")}}}),
              (std::vector<std::string>{" xmlns:a=urn:b a:k"}));
}

TEST(Namespaces, GivesAnAttributeAnotherPrefixWhereItsOwnIsTaken)
{
    EXPECT_EQ(Plan({{Named(u"p:a", u"u"), {Attribute(Named(u"p:k", u"v")), Attribute(Named(u"k", u"w"))}}}),
              (std::vector<std::string>{" xmlns:p=u xmlns:ns1=v ns1:k xmlns:ns2=w ns2:k"}));
    // One bound to its namespace serves before a new one, and a name of DOM Level 1 is no prefix to make.
    EXPECT_EQ(Plan({{Named(u"r"), {Declaration(u"xmlns:q", u"v")}},
                    {Named(u"s"), {Attribute(Named(u"k", u"v"))}},
                    {Named(u"t"), {Attribute(Named(u"a", u"u")), Attribute(Level1(u"ns1:a"))}}}),
              (std::vector<std::string>{" xmlns:q=v", " q:k", " xmlns:ns2=u ns2:a ns1:a"}));
    // The namespace of xml has its prefix in force, and no other.
    EXPECT_EQ(Plan({{Named(u"r"), {Attribute(Named(u"p:lang", kXml))}}}),
              (std::vector<std::string>{" xml:lang"}));
    EXPECT_EQ(Plan({{Named(u"r"), {Attribute(Named(u"p:k", u"http://www.w3.org/2000/xmlns/"))}}}),
              (std::vector<std::string>{"unwritable"}));
}

TEST(Namespaces, TakesANameOfLevel1OutOfADefaultThatANameNeeded)
{
    EXPECT_EQ(Plan({{Named(u"p", u"d")}, {Level1(u"b")}, {Level1(u"c")}}),
              (std::vector<std::string>{" xmlns=d", " xmlns=", ""}));
    // but not out of one that a declaration of its own kind made
    EXPECT_EQ(Plan({{Level1(u"p"), {Attribute(Level1(u"xmlns"), u"d")}}, {Level1(u"b")}}),
              (std::vector<std::string>{" xmlns=d", ""}));
}

TEST(Namespaces, TakesANameOfLevel1OutOfADefaultThatADeclarationOfAnotherKindMade)
{
    EXPECT_EQ(Plan({{Named(u"p:g", u"d"), {Declaration(u"xmlns", u"x")}}, {Level1(u"f")}}),
              (std::vector<std::string>{" xmlns:p=d xmlns=x", " xmlns="}));
    // Its own declaration stands, whatever it says: the start tag is checked for that.
    EXPECT_EQ(Plan({{Named(u"p", u"d")}, {Level1(u"e"), {Declaration(u"xmlns", u"x")}}}),
              (std::vector<std::string>{" xmlns=d", " xmlns=x"}));
}

TEST(Namespaces, ADeclarationThatTheDocumentTypeGivesBindsUnwritten)
{
    EXPECT_EQ(Plan({{Named(u"b"), {}, {{u"p", u"u"}}, {{u"p", u"u"}}}}), (std::vector<std::string>{""}));
    // so a name that needs another namespace declares it over, though it is in force outside,
    EXPECT_EQ(
        Plan({{Named(u"r"), {Declaration(u"xmlns:p", u"v")}}, {Named(u"p:b", u"v"), {}, {}, {{u"p", u"u"}}}}),
        (std::vector<std::string>{" xmlns:p=v", " xmlns:p=v"}));
    EXPECT_EQ(Plan({{Named(u"r", u"v")}, {Named(u"b", u"v"), {}, {}, {{u"", u"u"}}}}),
              (std::vector<std::string>{" xmlns=v", " xmlns=v"}));
    // as does what the element holds inside, and an element that declares it otherwise keeps its declaration.
    EXPECT_EQ(Plan({{Named(u"r"), {Declaration(u"xmlns:p", u"v")}},
                    {Named(u"b"), {}, {{u"p", u"v"}}, {{u"p", u"u"}}}}),
              (std::vector<std::string>{" xmlns:p=v", " xmlns:p=v"}));
    EXPECT_EQ(Plan({{Named(u"r"), {Declaration(u"xmlns:p", u"v")}},
                    {Named(u"b"), {}, {}, {{u"p", u"u"}}},
                    {Named(u"p:c", u"v")},
                    {Named(u"d"), {Declaration(u"xmlns:p", u"w")}, {}, {{u"p", u"u"}}}}),
              (std::vector<std::string>{" xmlns:p=v", "", " xmlns:p=v", " xmlns:p=w"}));
}

TEST(Namespaces, MakesPrefixesInLinearTime)
{
    // Each search for a new prefix starts where the last ended, and one for a bound prefix is a lookup.
    std::vector<std::u16string> uris;
    for (int i = 0; i < 20'000; ++i) {
        const std::string digits = std::to_string(i);
        uris.push_back(u"urn:" + std::u16string(digits.begin(), digits.end()));
    }
    std::vector<TagAttribute> attributes;
    for (const std::u16string& uri : uris)
        attributes.push_back(Attribute(Named(u"a", uri)));
    Namespaces namespaces;
    ASSERT_TRUE(namespaces.open(Named(u"r"), attributes, {}, {}));
    ASSERT_TRUE(namespaces.open(Named(u"s"), attributes, {}, {}));
    EXPECT_EQ(namespaces.items().size(), attributes.size());
    EXPECT_EQ(namespaces.items().back().prefix, u"ns20000");
}

TEST(Namespaces, MakesEachPrefixInConstantTimeUnderManyInForce)
{
    // The children of an element that declares ns1 to ns40000 each make a prefix: in quadratic time this
    // would far outlast the test's time limit.
    constexpr int kCount = 40'000;
    std::vector<std::u16string> names;
    for (int i = 1; i <= kCount; ++i) {
        const std::string digits = std::to_string(i);
        names.push_back(u"xmlns:ns" + std::u16string(digits.begin(), digits.end()));
    }
    std::vector<TagAttribute> declarations;
    for (const std::u16string& name : names)
        declarations.push_back(Declaration(name, name));
    Namespaces namespaces;
    ASSERT_TRUE(namespaces.open(Named(u"r"), declarations, {}, {}));
    const TagAttribute attributes[] = {Attribute(Named(u"a", u"urn:c"))};
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(namespaces.open(Named(u"c"), attributes, {}, {}));
        ASSERT_EQ(Written(namespaces), " xmlns:ns40001=urn:c ns40001:a");
        namespaces.close();
    }
}

} // namespace
