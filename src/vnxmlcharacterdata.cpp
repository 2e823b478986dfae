// XMLCharacterDataObject: the members that texts, comments and CDATA sections share.
#include "vnxmlclass.h"

#include <algorithm>

KEEL_FILE_PROLOGUE();

namespace {

DOMCharacterData* CharacterData_GetThisObject(JSContext* cx, JSObject* obj)
{
    if (auto* data =
            GetThisOfKind<DOMCharacterData, eCharacterData, eTextNode, eCommentNode, eCDataSection>(cx, obj))
        return data;
    if (const CVnXmlParserPrivate* foreign = CVnXmlParserPrivate::GetRecord(cx, obj))
        VN_TRACE("characterdata_GetThisObject default class, type = %d",
                 static_cast<int>(foreign->GetClass()));
    return nullptr;
}

constexpr Natives<DOMCharacterData> kCharacterData{"CharacterData", CharacterData_GetThisObject};

// Xerces would copy the whole data to make the substring, and keep that in the document's pool.
std::optional<std::u16string> SubstringData(DOMCharacterData* data, XMLSize_t offset, XMLSize_t count)
{
    const XMLSize_t length = data->getLength();
    if (offset > length)
        throw DOMException(DOMException::INDEX_SIZE_ERR);
    return std::u16string(data->getData() + offset, std::min(count, length - offset));
}

JSBool CharacterData_getData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval}, "getData", &DOMCharacterData::getData);
}

JSBool CharacterData_getLength(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval}, "getLength", &DOMCharacterData::getLength);
}

JSBool CharacterData_appendData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval}, {"appendData", "CharacterData_appendData"},
                                 &DOMCharacterData::appendData);
}

JSBool CharacterData_setData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval}, {"setData", "CharacterData_setData"},
                                 &DOMCharacterData::setData);
}

JSBool CharacterData_substringData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval},
                                 {"substringData", "CharacterData_substringData"}, SubstringData);
}

JSBool CharacterData_deleteData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval}, {"deleteData", "CharacterData_deleteData"},
                                 &DOMCharacterData::deleteData);
}

JSBool CharacterData_insertData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval}, {"insertData", "CharacterData_insertData"},
                                 &DOMCharacterData::insertData);
}

JSBool CharacterData_replaceData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kCharacterData.method({cx, obj, argc, argv, rval}, {"replaceData", "CharacterData_replaceData"},
                                 &DOMCharacterData::replaceData);
}

JSBool CharacterData_prop_getLength(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kCharacterData.getter(cx, obj, vp, "length_getter", &DOMCharacterData::getLength);
}

JSBool CharacterData_prop_getData(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kCharacterData.getter(cx, obj, vp, "data_getter", &DOMCharacterData::getData);
}

JSBool CharacterData_prop_setData(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kCharacterData.setter(cx, obj, vp, "data_setter", &DOMCharacterData::setData);
}

constexpr JSEnumerateOp VnXMLCharacterDataEnumerate = EnumerateHook<CharacterData_GetThisObject>;
constinit JSClass vn_XMLCharacterDataClass =
    ClassRecord("XMLCharacterDataObject", VnXMLCharacterDataEnumerate);

constinit JSFunctionSpec xmlCharacterData_methods[] = {
    MethodRow<CharacterData_getData>("getData", 0),
    MethodRow<CharacterData_getLength>("getLength", 0),
    MethodRow<CharacterData_appendData>("appendData", 1),
    MethodRow<CharacterData_setData>("setData", 1),
    MethodRow<CharacterData_substringData>("substringData", 2),
    MethodRow<CharacterData_deleteData>("deleteData", 2),
    MethodRow<CharacterData_insertData>("insertData", 2),
    MethodRow<CharacterData_replaceData>("replaceData", 3),
    {},
};

constinit JSPropertySpec xmlCharacterData_properties[] = {
    ReadOnlyRow<CharacterData_prop_getLength>("length"),
    WritableRow<CharacterData_prop_getData, CharacterData_prop_setData>("data"),
    {},
};

} // namespace

JSObject* VnCreateCharacterDataObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLCharacterDataClass, eCharacterData, native, toDelete);
}

JSObject* kdAddXMLCharacterDataClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLCharacterDataClass, xmlCharacterData_properties,
                    xmlCharacterData_methods);
}

KEEL_FILE_EPILOGUE();
