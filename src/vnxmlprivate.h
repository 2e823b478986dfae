// The private record of every script object: which Xerces object it wraps, of what kind, and whether it
// owns it.
#pragma once

#include "dom/Tree.h"
#include "jsclassic.h"

#include <cstdint>

class CVnXmlParserPrivate {
public:
    enum eClass : std::uint32_t {
        eUndefined,
        eParser,
        eDocument,
        eDocumentFragmentNode,
        eNode,
        eNodeList,
        eNamedNodeMap,
        eCharacterData,
        eAttribute,
        eElement,
        eTextNode,
        eCommentNode,
        eCDataSection,
        eDocumentType,
        eNotationNode,
        eEntityNode,
        eEntityReference,
        eProcessingInstruction,
    };

    // `native` points at the interface of its kind: for a document DOMDocument, and not its DOMNode base.
    CVnXmlParserPrivate(void* native, eClass kind, bool toDelete);
    ~CVnXmlParserPrivate();
    CVnXmlParserPrivate(const CVnXmlParserPrivate&) = delete;
    CVnXmlParserPrivate& operator=(const CVnXmlParserPrivate&) = delete;

    // Gives a new record its share in its document's life. An owned document starts a tree of its own.
    // Anything else joins the tree of `origin`, the record of the object that handed it out; a list or a map
    // lives as long as origin's node.
    void JoinTree(const CVnXmlParserPrivate* origin);

    // Null once the object has been released.
    void* GetCPPObj() const { return m_hold.isDropped() ? nullptr : m_pCPPObj; }
    eClass GetClass() const { return m_eClass; }
    const NodeHold& GetHold() const { return m_hold; }

    // The wrapped object as a node. Null for a parser, a list and a map.
    DOMNode* GetNodeFace() const;

    void setToDelete(bool toDelete) { m_bToDelete = toDelete; }

    // For a parser that has been released.
    void ForgetObject();

    // Null for null, an object that is not one of ours, one that has no record, or one whose Xerces object
    // has been released. All are what the rest of the module calls an object without a record.
    static CVnXmlParserPrivate* GetRecord(JSContext* cx, JSObject* obj);

    static void setPrivateToDelete(JSContext* cx, JSObject* obj, bool toDelete);
    static void* GetThisObject(JSContext* cx, JSObject* obj);
    static const char* GetObjectEClassStr(JSContext* cx, JSObject* obj);

private:
    void Dispose();

    void* m_pCPPObj;
    bool m_bToDelete;
    eClass m_eClass;
    NodeHold m_hold;
};

CVnXmlParserPrivate::eClass GetObjectEClass(JSContext* cx, JSObject* obj);

// The finalize hook of all seventeen classes, and the mark by which their objects are known.
void VnXmlGenericFinalize(JSContext* cx, JSObject* obj);
