#include "vnxmlprivate.h"

#include "Load.h"
#include "dom/SafeParser.h"
#include "host/Embedding.h"
#include "vnxmltrace.h"

#include <array>

KEEL_FILE_PROLOGUE();

namespace {

constexpr std::array kClassTexts = {
    "Undefined",
    "Parser",
    "Document",
    "DocumentFragmentNode",
    "Node",
    "NodeList",
    "NamedNodeMap",
    "CharacterData",
    "Attribute",
    "Element",
    "TextNode",
    "CommentNode",
    "CDataSection",
    "DocumentType",
    "NotationNode",
    "EntityNode",
    "EntityReference",
    "ProcessingInstruction",
};

// The document goes with the last record that shares in it, which need not be the one that owned it.
void DeleteTree(const Tree* tree)
{
    const std::unique_ptr<const Tree> owner(tree);
    if (tree->document())
        VN_TRACE("*Delete document");
}

} // namespace

CVnXmlParserPrivate::CVnXmlParserPrivate(void* native, eClass kind, bool toDelete)
    : m_pCPPObj(native)
    , m_bToDelete(toDelete)
    , m_eClass(kind)
{
}

CVnXmlParserPrivate::~CVnXmlParserPrivate()
{
    try {
        if (m_bToDelete && GetCPPObj())
            Dispose();
    } catch (...) { // This runs inside the collector, where nobody can be told
    }
}

void CVnXmlParserPrivate::Dispose()
{
    if (m_eClass == eParser) {
        VN_TRACE("***Delete Parser");
        delete static_cast<SafeParser*>(m_pCPPObj);
    } else if (m_eClass == eDocument) {
        // Left to DeleteTree.
    } else if (m_eClass == eNodeList) {
        delete static_cast<DOMNodeList*>(m_pCPPObj);
    } else if (m_eClass == eNamedNodeMap) {
        delete static_cast<DOMNamedNodeMap*>(m_pCPPObj);
    } else if (DOMNode* node = GetNodeFace()) {
        VN_TRACE("**Delete Node, Type: %d", static_cast<int>(m_eClass));
        m_hold.drop();
        if (m_hold.tree())
            m_hold.tree()->releaseIfUnreachable(node);
    } else {
        VN_TRACE("***Default");
    }
}

void CVnXmlParserPrivate::JoinTree(const CVnXmlParserPrivate* origin)
{
    DOMNode* node = GetNodeFace();
    if (m_eClass == eDocument && m_bToDelete) {
        m_hold.take({new Tree(static_cast<DOMDocument*>(m_pCPPObj)), DeleteTree}, node);
    } else if (m_eClass != eParser && origin && origin->m_hold.node()) {
        auto* list =
            m_eClass == eNodeList ? dynamic_cast<LiveList*>(static_cast<DOMNodeList*>(m_pCPPObj)) : nullptr;
        m_hold.take(origin->m_hold.tree(), node ? node : origin->m_hold.node(),
                    list ? list->shared_from_this() : nullptr);
    }
}

DOMNode* CVnXmlParserPrivate::GetNodeFace() const
{
    if (m_eClass == eDocument)
        return static_cast<DOMDocument*>(GetCPPObj());
    // Each of these interfaces has DOMNode as its only base, at the same address.
    const bool isNode = m_eClass == eDocumentFragmentNode || m_eClass == eNode
                        || (m_eClass >= eCharacterData && m_eClass <= eProcessingInstruction);
    return isNode ? static_cast<DOMNode*>(GetCPPObj()) : nullptr;
}

void CVnXmlParserPrivate::ForgetObject()
{
    m_pCPPObj = nullptr;
    m_bToDelete = false;
}

CVnXmlParserPrivate* CVnXmlParserPrivate::GetRecord(JSContext* cx, JSObject* obj)
{
    if (!obj)
        return nullptr;
    const nJs::cGCRequestBeginEnd guard(cx);
    const JSClass* clasp = JS_GetClass(cx, obj);
    if (!clasp || clasp->finalize != VnXmlGenericFinalize)
        return nullptr;
    auto* record = static_cast<CVnXmlParserPrivate*>(JS_GetPrivate(cx, obj));
    return record && record->GetCPPObj() ? record : nullptr;
}

void CVnXmlParserPrivate::setPrivateToDelete(JSContext* cx, JSObject* obj, bool toDelete)
{
    if (CVnXmlParserPrivate* record = GetRecord(cx, obj))
        record->setToDelete(toDelete);
}

void* CVnXmlParserPrivate::GetThisObject(JSContext* cx, JSObject* obj)
{
    const CVnXmlParserPrivate* record = GetRecord(cx, obj);
    return record ? record->GetCPPObj() : nullptr;
}

const char* CVnXmlParserPrivate::GetObjectEClassStr(JSContext* cx, JSObject* obj)
{
    const CVnXmlParserPrivate* record = GetRecord(cx, obj);
    if (!record)
        return "UndefinedObject";
    return kClassTexts[record->m_eClass < kClassTexts.size() ? record->m_eClass : eUndefined];
}

CVnXmlParserPrivate::eClass GetObjectEClass(JSContext* cx, JSObject* obj)
{
    const CVnXmlParserPrivate* record = CVnXmlParserPrivate::GetRecord(cx, obj);
    return record ? record->GetClass() : CVnXmlParserPrivate::eUndefined;
}

void VnXmlGenericFinalize(JSContext* cx, JSObject* obj)
{
    if (auto* record = static_cast<CVnXmlParserPrivate*>(JS_GetPrivate(cx, obj))) {
        delete record;
        JS_SetPrivate(cx, obj, nullptr);
    }
}

KEEL_FILE_EPILOGUE_CORE();
