// XMLProcessingInstructionObject: a target and its data.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto processinginstruction_GetThisObject =
    GetThisOfKind<DOMProcessingInstruction, eProcessingInstruction>;
constexpr Natives<DOMProcessingInstruction> kInstruction{"processinginstruction",
                                                         processinginstruction_GetThisObject};

JSBool processinginstruction_getTarget(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kInstruction.method({cx, obj, argc, argv, rval}, "getTarget",
                               &DOMProcessingInstruction::getTarget);
}

JSBool processinginstruction_getData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kInstruction.method({cx, obj, argc, argv, rval}, "getData", &DOMProcessingInstruction::getData);
}

JSBool processinginstruction_setData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kInstruction.method({cx, obj, argc, argv, rval}, {"setData", "processinginstruction_setData"},
                               &DOMProcessingInstruction::setData);
}

JSBool processinginstruction_prop_getTarget(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kInstruction.getter(cx, obj, vp, "target_getter", &DOMProcessingInstruction::getTarget);
}

JSBool processinginstruction_prop_getData(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kInstruction.getter(cx, obj, vp, "data_getter", &DOMProcessingInstruction::getData);
}

JSBool processinginstruction_prop_setData(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kInstruction.setter(cx, obj, vp, "data_setter", &DOMProcessingInstruction::setData);
}

constexpr JSEnumerateOp VnXMLProcessingInstructionEnumerate =
    EnumerateHook<processinginstruction_GetThisObject>;
constinit JSClass vn_XMLProcessingInstructionClass =
    ClassRecord("XMLProcessingInstructionObject", VnXMLProcessingInstructionEnumerate);

constinit JSFunctionSpec xmlProcessingInstruction_methods[] = {
    MethodRow<processinginstruction_getTarget>("getTarget", 0),
    MethodRow<processinginstruction_getData>("getData", 0),
    MethodRow<processinginstruction_setData>("setData", 0),
    {},
};

constinit JSPropertySpec xmlProcessingInstruction_properties[] = {
    ReadOnlyRow<processinginstruction_prop_getTarget>("target"),
    WritableRow<processinginstruction_prop_getData, processinginstruction_prop_setData>("data"),
    {},
};

} // namespace

JSObject* VnCreateProcessingInstructionObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLProcessingInstructionClass, eProcessingInstruction, native, toDelete);
}

JSObject* kdAddXMLProcessingInstructionClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLProcessingInstructionClass,
                    xmlProcessingInstruction_properties, xmlProcessingInstruction_methods);
}

KEEL_FILE_EPILOGUE();
