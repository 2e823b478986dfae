// Times seven workloads through a script, and done the best way on Xerces directly; and, through a script
// alone, that writing namespaces takes linear time.
//
// Each figure is the median of several rounds. A script's time includes collecting the garbage that it
// leaves. Both sides compute a number from their work, and the run fails if the two differ.
#include "vnxmlentry.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/internal/MemoryManagerImpl.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace xercesc;

namespace {

constexpr int kRounds = 9;

// 10 MB: 50,000 records, each with 2 attributes and 4 elements with text.
std::string makeCatalogue()
{
    std::string text = "<catalogue>";
    for (int i = 0; i < 50'000; ++i) {
        const std::string n = std::to_string(i);
        text.append("<record id=\"r")
            .append(n)
            .append("\" shelf=\"s")
            .append(std::to_string(i % 97))
            .append("\">");
        text.append("<title>The collected papers, volume ").append(n).append("</title>");
        text.append("<author>Author number ").append(n).append("</author>");
        text.append("<price>").append(n).append(".95</price>");
        text.append("<note>In good condition, slightly worn cover</note></record>");
    }
    return text + "</catalogue>";
}

// The work of one round on Xerces directly. It keeps what it makes, so that freeing it is not timed.
class Raw {
public:
    explicit Raw(const std::string& text)
        : m_text(text)
    {
    }

    std::size_t parse()
    {
        // Xerces's own memory manager: the plug-in gives the process one that watches every block.
        const std::unique_ptr<DOMLSParser> parser(
            m_dom->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, &m_memory));
        parser->getDomConfig()->setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(m_text.data()), m_text.size(), "catalogue");
        source.setCopyBufToStream(false);
        const Wrapper4InputSource input(&source, false);
        m_parsed.reset(parser->parse(&input));
        return m_parsed->getDocumentElement()->getNodeType();
    }

    std::size_t serialize()
    {
        const std::unique_ptr<DOMLSSerializer> serializer(m_dom->createLSSerializer());
        XMLCh* text = serializer->writeToString(m_parsed.get());
        const std::size_t length = XMLString::stringLen(text);
        XMLString::release(&text);
        return length;
    }

    std::size_t build()
    {
        m_built.reset(m_dom->createDocument(nullptr, u"root", nullptr));
        DOMElement* root = m_built->getDocumentElement();
        XMLCh number[16];
        for (unsigned i = 0; i < 100'000; ++i) {
            XMLString::binToText(i, number, 15, 10);
            DOMElement* item = m_built->createElement(u"item");
            item->setAttribute(u"id", number);
            item->appendChild(m_built->createTextNode(u"some text"));
            root->appendChild(item);
        }
        return XMLString::stringLen(root->getLastChild()->getNodeName());
    }

    std::size_t walk() { return walkBelow(m_parsed.get()); }

    std::size_t loopOverChildren()
    {
        std::size_t sum = 0;
        for (const DOMNode* node = m_parsed->getDocumentElement()->getFirstChild(); node;
             node = node->getNextSibling())
            sum += idLength(node);
        return sum;
    }

    std::size_t loopOverTags()
    {
        const DOMNodeList* list = m_parsed->getElementsByTagName(u"record");
        std::size_t sum = 0;
        for (XMLSize_t i = 0; const DOMNode* node = list->item(i); ++i)
            sum += idLength(node);
        return sum;
    }

    std::size_t appendToEach()
    {
        std::size_t count = 0;
        for (DOMNode* node = m_parsed->getDocumentElement()->getFirstChild(); node;
             node = node->getNextSibling()) {
            node->appendChild(m_parsed->createElement(u"mark"));
            ++count;
        }
        return count;
    }

private:
    static std::size_t walkBelow(const DOMNode* parent)
    {
        std::size_t sum = 0;
        for (const DOMNode* node = parent->getFirstChild(); node; node = node->getNextSibling())
            sum += node->getNodeType() + XMLString::stringLen(node->getNodeName()) + walkBelow(node);
        return sum;
    }

    static std::size_t idLength(const DOMNode* element)
    {
        return XMLString::stringLen(static_cast<const DOMElement*>(element)->getAttribute(u"id"));
    }

    const std::string& m_text;
    DOMImplementation* m_dom = DOMImplementationRegistry::getDOMImplementation(u"LS");
    MemoryManagerImpl m_memory;
    std::unique_ptr<DOMDocument> m_parsed;
    std::unique_ptr<DOMDocument> m_built;
};

// The same work through a script.
constexpr const char* kScript = R"js(
    var parsed, built;
    function startRound() { parsed = built = null; return 0; }

    function parse() {
        parsed = new XMLParserObject().parse(text);
        return parsed.documentElement.nodeType;
    }
    function build() {
        built = new XMLParserObject().parse("<root/>");
        const root = built.documentElement;
        for (let i = 0; i < 100000; i++) {
            const item = built.createElement("item");
            item.setAttribute("id", i);
            item.appendChild(built.createTextNode("some text"));
            root.appendChild(item);
        }
        return root.lastChild.nodeName.length;
    }
    function walkBelow(parent) {
        let sum = 0;
        for (let node = parent.firstChild; node; node = node.nextSibling)
            sum += node.nodeType + node.nodeName.length + walkBelow(node);
        return sum;
    }
    function loopOver(list) {
        let sum = 0;
        for (let i = 0; i < list.length; i++)
            sum += list[i].getAttribute("id").length;
        return sum;
    }
    // An element with n attributes named `name`, each in a namespace of its own, so that each gets a prefix:
    // without one ("a"), or with one that the first takes ("p0:a").
    var crowded;
    function crowd(n, name) {
        crowded = new XMLParserObject().parse("<root/>").documentElement;
        for (let i = 0; i < n; i++)
            crowded.setAttributeNS("urn:" + i, name, "1");
        return 0;
    }
    // A root that declares ns1 to nsn, and n children with an attribute in a namespace of no prefix, so that
    // each makes one.
    function shelter(n) {
        let declarations = "";
        for (let i = 1; i <= n; i++)
            declarations += " xmlns:ns" + i + "=\"urn:" + i + "\"";
        crowded = new XMLParserObject().parse("<root" + declarations + "/>").documentElement;
        const document = crowded.getOwnerDocument();
        for (let i = 0; i < n; i++) {
            const child = document.createElementNS("", "child");
            child.setAttributeNS("urn:child", "a", "1");
            crowded.appendChild(child);
        }
        return 0;
    }
    function appendToEach(list) {
        let i = 0;
        for (; i < list.length; i++)
            list[i].appendChild(parsed.createElement("mark"));
        return i;
    }
)js";

struct Workload {
    const char* name;
    std::size_t (Raw::*raw)();
    const char* script;
    std::vector<double> rawTimes{};
    std::vector<double> scriptTimes{};
};

std::size_t evaluate(JSContext* cx, const std::string& source)
{
    const HandleScope scope(cx);
    jsval result = JSVAL_VOID;
    if (!JS_EvaluateScript(cx, source.data(), source.size(), "bench", &result))
        throw std::runtime_error(JS_TakePendingError(cx));
    JS_GC(cx);
    return static_cast<std::size_t>(JSVAL_TO_INT(result));
}

std::size_t timed(std::vector<double>& milliseconds, const auto& work)
{
    // Otherwise one side would find memory ready that the other has paid the page faults for.
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t result = work();
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return result;
}

double median(std::vector<double> times)
{
    std::ranges::sort(times);
    return times[times.size() / 2];
}

void printRow(const char* name, double raw, double script)
{
    std::printf("%-36s %9.1f ms %9.1f ms %7.2f x\n", name, raw, script, script / raw);
}

// Times the xml of what the script function `make` leaves in `crowded`, given 2,000 and then 8,000 and the
// arguments `more`, and the ratio of the two times.
void timeXmlOf(JSContext* cx, const char* title, const char* make, const char* more, const char* unit)
{
    std::printf("\n%-52s %12s %9s\n", title, "script", "ratio");
    double first = 0;
    for (const int count : {2'000, 8'000}) {
        evaluate(cx, std::string(make).append("(").append(std::to_string(count)).append(more).append(")"));
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round)
            timed(times, [&] { return evaluate(cx, "crowded.xml.length"); });
        const double time = median(times);
        std::printf("%-52s %9.1f ms", (std::to_string(count) + unit).c_str(), time);
        if (first > 0)
            std::printf(" %7.2f x", time / first);
        std::printf("\n");
        first = time;
    }
}

void run(JSContext* cx)
{
    const HandleScope scope(cx);
    const std::string text = makeCatalogue();
    jsval scriptText = STRING_TO_JSVAL(JS_NewStringCopyN(cx, text.data(), text.size()));
    if (!VnAddXMLClasses(cx, JS_GetGlobalObject(cx))
        || !JS_SetProperty(cx, JS_GetGlobalObject(cx), "text", &scriptText))
        throw std::runtime_error(JS_TakePendingError(cx));
    evaluate(cx, kScript);

    Workload workloads[] = {
        {"parse the text", &Raw::parse, "parse()"},
        {"read the document's xml", &Raw::serialize, "parsed.xml.length"},
        {"build 100,000 elements", &Raw::build, "build()"},
        {"walk 450,000 nodes", &Raw::walk, "walkBelow(parsed)"},
        {"index loop over childNodes", &Raw::loopOverChildren, "loopOver(parsed.documentElement.childNodes)"},
        {"index loop over getElementsByTagName", &Raw::loopOverTags,
         "loopOver(parsed.getElementsByTagName('record'))"},
        {"append in a loop over the same", &Raw::appendToEach,
         "appendToEach(parsed.getElementsByTagName('record'))"},
    };
    for (int round = 0; round < kRounds; ++round) {
        evaluate(cx, "startRound()");
        Raw raw(text);
        for (Workload& workload : workloads) {
            const std::size_t expected = timed(workload.rawTimes, [&] { return (raw.*workload.raw)(); });
            if (timed(workload.scriptTimes, [&] { return evaluate(cx, workload.script); }) != expected)
                throw std::runtime_error(std::string("the two sides disagree: ") + workload.name);
        }
    }

    std::printf("%-36s %12s %12s %9s\n", "workload", "raw Xerces", "script", "ratio");
    double rawTotal = 0;
    double scriptTotal = 0;
    for (const Workload& workload : workloads) {
        printRow(workload.name, median(workload.rawTimes), median(workload.scriptTimes));
        rawTotal += median(workload.rawTimes);
        scriptTotal += median(workload.scriptTimes);
    }
    printRow("all seven together", rawTotal, scriptTotal);

    // Namespace fixup takes linear time: four times the names take four times as long.
    timeXmlOf(cx, "xml of an element whose attributes each need a prefix", "crowd", ", 'a'", " attributes");
    timeXmlOf(cx, "the same, each with a prefix that the first takes", "crowd", ", 'p0:a'", " attributes");
    timeXmlOf(cx, "xml of children that make prefixes, under as many", "shelter", "", " children");
}

} // namespace

int main()
try {
    const Engine engine;
    run(JS_NewContext().get());
} catch (const std::exception& error) {
    std::fprintf(stderr, "xmlbench: %s\n", error.what());
    return 1;
}
