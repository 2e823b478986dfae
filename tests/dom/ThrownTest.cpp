// What a parse throws outlives the parse, and the memory that the parse leaves when it gives no document: its
// message is whole wherever Xerces made it, also while it includes a document, and the parser parses on.
#include "Sweep.h"

#include <gtest/gtest.h>

namespace {

const std::map<std::string, std::string> kFiles = {
    // Xerces puts the text in place of the root, which a document cannot hold.
    {"self.xml", "<xi:include xmlns:xi='http://www.w3.org/2001/XInclude' href='self.xml' parse='text'/>"},
    {"fallback.xml", "<xi:include xmlns:xi='http://www.w3.org/2001/XInclude' href='missing.xml'>"
                     "<xi:fallback>text</xi:fallback></xi:include>"},
};

// What the parse threw, as its message says; or what it gave.
std::string Thrown(SafeParser& parser, const std::string& path)
{
    try {
        const SafeParser::Outcome outcome = parser.readURI(path);
        return outcome.document ? "a document" : outcome.failure.value_or("no document");
    } catch (const DOMException& exception) {
        // Xerces's own message for the code, made here.
        EXPECT_EQ(Transcode(exception.getMessage()), Transcode(DOMException(exception.code).getMessage()));
        return "DOMException: " + Transcode(exception.getMessage());
    }
}

TEST(Thrown, OutliveTheParse)
{
    InitializeXerces();
    const Folder folder(kFiles);
    QuietHandler quiet;
    for (const bool isTrusted : {false, true}) {
        for (const char* document : {"self.xml", "fallback.xml"}) {
            SCOPED_TRACE(document);
            SafeParser parser(quiet);
            parser.getDomConfig()->setParameter(XMLUni::fgXercesDoXInclude, true);
            parser.getDomConfig()->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, !isTrusted);
            const std::string first = Thrown(parser, (folder / document).string());
            EXPECT_EQ(first.substr(0, first.find(':')), "DOMException") << first;
            // A message in freed memory comes out changed, once that memory holds something else.
            for (int i = 0; i < 200; ++i)
                ASSERT_EQ(Thrown(parser, (folder / document).string()), first) << "parse " << i;
            const SafeParser::Outcome next = parser.readText("<r x='1'/>");
            ASSERT_TRUE(next.document);
            EXPECT_EQ(Transcode(next.document->getDocumentElement()->getAttribute(u"x")), "1");
        }
    }
}

} // namespace
