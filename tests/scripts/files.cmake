# The files that the scripts read. The documents lie in docs/; nothing in them may reach secret.txt,
# outside.dtd or outside.xsd.
file(REMOVE_RECURSE ${files})

function(write_with_dtd name dtd)
    file(WRITE ${files}/docs/${name} "<!DOCTYPE a SYSTEM '${dtd}'><a>&e;</a>")
endfunction()

function(write_with_entity name entity)
    file(WRITE ${files}/docs/${name} "<!DOCTYPE a [<!ENTITY e SYSTEM '${entity}'>]><a>&e;</a>")
endfunction()

function(write_with_schema name schema)
    file(WRITE ${files}/docs/${name}
        "<a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='${schema}'/>")
endfunction()

function(write_with_inclusion name attributes)
    file(WRITE ${files}/docs/${name} "<a><include xmlns='http://www.w3.org/2001/XInclude' ${attributes}/></a>")
endfunction()

function(write_with_fallback name attributes)
    file(WRITE ${files}/docs/${name}
        "<a><include xmlns='http://www.w3.org/2001/XInclude' ${attributes}><fallback>fallback</fallback></include></a>")
endfunction()

function(write_schema name content)
    file(WRITE ${files}/${name} "<schema xmlns='http://www.w3.org/2001/XMLSchema'>${content}</schema>")
endfunction()

file(WRITE ${files}/secret.txt "secret")
file(WRITE ${files}/docs-private/secret.txt "secret")
file(WRITE ${files}/outside.dtd "<!ENTITY e 'secret'>")
write_schema(outside.xsd "<element name='a' type='string' default='secret'/>")

file(WRITE ${files}/docs/beside.txt "beside")
file(WRITE ${files}/docs/empty.txt "")
file(WRITE "${files}/docs/grüße 日本.txt" "greetings")
file(WRITE ${files}/docs/beside.dtd "<!ENTITY e 'beside'>")
file(WRITE ${files}/docs/sub/below.dtd "<!ENTITY e 'below'>")
file(WRITE ${files}/docs/sub/back.dtd "<!ENTITY e SYSTEM '../beside.txt'>")
file(WRITE ${files}/docs/sub/escape.dtd "<!ENTITY % outside SYSTEM '../../outside.dtd'>%outside;")
write_schema(docs/beside.xsd "<element name='a' type='string' default='beside'/>")
write_schema(docs/escape.xsd "<include schemaLocation='../outside.xsd'/>")
file(CREATE_LINK beside.txt ${files}/docs/inward.link SYMBOLIC)
file(CREATE_LINK ../secret.txt ${files}/docs/outward.link SYMBOLIC)
file(CREATE_LINK ../docs-private ${files}/docs/folder.link SYMBOLIC)
file(CREATE_LINK docs ${files}/docs.link SYMBOLIC)

string(ASCII 233 latin1_e_acute)
file(WRITE ${files}/docs/latin1.xml "<?xml version='1.0' encoding='ISO-8859-1'?><a>${latin1_e_acute}</a>")
file(WRITE ${files}/docs/cut-off.xml "<a><b>")
string(REPEAT "&e;" 60000 references)
file(WRITE ${files}/docs/references.xml "<!DOCTYPE a [<!ENTITY e 'x'>]><a>${references}</a>")

string(REPEAT "<a/>" 524288 elements)
file(WRITE ${files}/docs/dense.xml "<r>${elements}</r>")
file(WRITE ${files}/docs/dense-with-dtd.xml "<!DOCTYPE r [<!ENTITY e 'e'>]><r>${elements}</r>")
write_with_entity(dense-entity.xml file://${files}/docs/dense.xml)
# A long entity in a file, read many times. Under eight names, each read 300 times, it would hold less than
# eight times its allowance.
string(REPEAT "x" 65536 long)
file(WRITE ${files}/docs/long.txt "${long}")
foreach(times 3 3000)
    string(REPEAT "&e;" ${times} references)
    file(WRITE ${files}/docs/long-entity-${times}.xml "<!DOCTYPE r [<!ENTITY e SYSTEM 'long.txt'>]><r>${references}</r>")
endforeach()
set(declarations "<!ENTITY e0 SYSTEM 'long.txt'>")
set(references "&e0;")
foreach(name RANGE 1 7)
    file(CREATE_LINK long.txt ${files}/docs/long${name}.link SYMBOLIC)
    string(APPEND declarations "<!ENTITY e${name} SYSTEM 'long${name}.link'>")
    string(APPEND references "&e${name};")
endforeach()
string(REPEAT "${references}" 300 references)
file(WRITE ${files}/docs/long-entity-names.xml "<!DOCTYPE r [${declarations}]><r>${references}</r>")

string(REPEAT "<a/>" 100 elements)
string(REPEAT "&a;" 100 references)
string(REPEAT "&b;" 100 more)
file(WRITE ${files}/docs/amplifying.xml
    "<!DOCTYPE r [<!ENTITY a '${elements}'><!ENTITY b '${references}'>]><r>${more}</r>")

write_with_dtd(dtd-beside.xml beside.dtd)
write_with_dtd(dtd-below.xml sub/below.dtd)
write_with_dtd(dtd-back.xml sub/back.dtd)
write_with_dtd(dtd-absent.xml absent.dtd)
write_with_dtd(dtd-escape.xml sub/escape.dtd)
write_with_dtd(dtd-outside.xml ../outside.dtd)
write_with_dtd(dtd-http.xml http://127.0.0.1:1/a.dtd)
file(WRITE ${files}/docs/dtd-unused.xml "<!DOCTYPE a SYSTEM '../outside.dtd'><a>plain</a>")

write_with_entity(grüße.xml "grüße%20日本.txt")
write_with_entity(round-trip.xml ../docs/beside.txt)
write_with_entity(link-inward.xml inward.link)
write_with_entity(url-beside.xml file://${files}/docs/beside.txt)
write_with_entity(up.xml sub/../../secret.txt)
write_with_entity(absolute.xml ${files}/secret.txt)
write_with_entity(sibling.xml ../docs-private/secret.txt)
write_with_entity(link-outward.xml outward.link)
write_with_entity(link-folder.xml folder.link/secret.txt)
write_with_entity(url-outside.xml file://${files}/secret.txt)
write_with_entity(url-escaped.xml file://${files}/docs/%2e%2e/secret.txt)
write_with_entity(url-link.xml file://${files}/docs/folder.link/../secret.txt)

write_with_schema(schema-beside.xml beside.xsd)
write_with_schema(schema-outside.xml ../outside.xsd)
write_with_schema(schema-escape.xml escape.xsd)

string(REPEAT "<sequence>" 5000 open)
string(REPEAT "</sequence>" 5000 close)
write_schema(docs/deep.xsd "<element name='a'><complexType>${open}${close}</complexType></element>")
write_with_schema(schema-deep.xml deep.xsd)

# 50,000 types, each derived from the next.
set(types "")
foreach(thousand RANGE 49)
    set(block "")
    foreach(one RANGE 999)
        math(EXPR n "${thousand} * 1000 + ${one}")
        math(EXPR next "${n} + 1")
        string(APPEND block "<x:simpleType name='t${n}'><x:restriction base='t${next}'/></x:simpleType>")
    endforeach()
    string(APPEND types "${block}")
endforeach()
file(WRITE ${files}/docs/chain.xsd "<x:schema xmlns:x='http://www.w3.org/2001/XMLSchema'>${types}</x:schema>")
write_with_schema(schema-chain.xml chain.xsd)

write_with_inclusion(include-beside.xml "href='latin1.xml'")
write_with_inclusion(include-text.xml "href='beside.txt' parse='text'")
write_with_inclusion(include-outside.xml "href='../secret.txt' parse='text'")
write_with_inclusion(include-escape.xml "href='dtd-outside.xml'")
write_with_inclusion(include-amplifying.xml "href='amplifying.xml'")
write_with_inclusion(include-dense.xml "href='dense-with-dtd.xml'")
write_with_fallback(include-missing.xml "href='missing.xml'")
write_with_schema(schema-missing.xml missing.xsd)
write_with_fallback(include-missing-outside.xml "href='../missing.xml'")
write_with_fallback(include-outside-fallback.xml "href='../secret.txt' parse='text'")
# Texts that are no XML to try out: a doctype that names a file outside the folder, and entities that would
# expand a million times.
file(WRITE ${files}/docs/doctype.txt "<!DOCTYPE t SYSTEM '../outside.dtd'><t>&e;</t>")
set(laughs "<!ENTITY l0 'lol'>")
foreach(level RANGE 1 6)
    math(EXPR previous "${level} - 1")
    string(REPEAT "&l${previous};" 10 references)
    string(APPEND laughs "<!ENTITY l${level} '${references}'>")
endforeach()
file(WRITE ${files}/docs/laughs.txt "<!DOCTYPE t [${laughs}]><t>&l6;</t>")
# Texts whose reads of 16 KB end inside a character, and one that ends inside one.
string(REPEAT "€" 5462 euros)
string(REPEAT "€" 40000 more)
string(REPEAT "€" 5461 ending)
file(WRITE ${files}/docs/euros.txt "${euros}")
file(WRITE ${files}/docs/more-euros.txt "${more}")
file(WRITE ${files}/docs/ending.txt "ab${ending}END")
string(SUBSTRING "${euros}" 0 16385 cut)
file(WRITE ${files}/docs/cut.txt "${cut}")
foreach(name euros more-euros ending cut)
    write_with_fallback(include-${name}.xml "href='${name}.txt' parse='text'")
endforeach()
write_with_inclusion(include-doctype.xml "href='doctype.txt' parse='text'")
write_with_inclusion(include-laughs.xml "href='laughs.txt' parse='text'")
string(REPEAT "<include xmlns='http://www.w3.org/2001/XInclude' href='amplifying.xml'/>" 200 inclusions)
file(WRITE ${files}/docs/include-amplifying-200.xml "<a>${inclusions}</a>")

# Content models of 400,000 and 1,200,000 items in a DTD of a few hundred bytes, which no parse may hold.
set(model "<!ENTITY % a 'b,b,b,b,b,b,b,b,b,b'>")
set(previous a)
foreach(level b c d e)
    string(REPEAT "%${previous};," 9 items)
    string(APPEND model "<!ENTITY % ${level} '${items}%${previous};'>")
    set(previous ${level})
endforeach()
foreach(times 4 12)
    math(EXPR more "${times} - 1")
    string(REPEAT "%e;," ${more} items)
    file(WRITE ${files}/docs/model-${times}.dtd
        "${model}<!ENTITY % f '${items}%e;'><!ELEMENT r (%f;)><!ELEMENT b EMPTY>")
    file(WRITE ${files}/docs/model-${times}.xml "<!DOCTYPE r SYSTEM 'model-${times}.dtd'><r/>")
endforeach()

# What a file's size claims is no input: here its bytes are zeros, and the file takes no room on the disk.
write_with_entity(sparse-entity.xml sparse.txt)
file(TOUCH ${files}/docs/sparse.txt)
string(REPEAT "&l;" 10 ten)
file(WRITE ${files}/docs/bomb-tail.xml "<!DOCTYPE a [<!ENTITY l0 'ha'>")
foreach(level RANGE 1 12)
    math(EXPR previous "${level} - 1")
    string(REPLACE "&l;" "&l${previous};" references "${ten}")
    file(APPEND ${files}/docs/bomb-tail.xml "<!ENTITY l${level} '${references}'>")
endforeach()
file(APPEND ${files}/docs/bomb-tail.xml "]><a>&l12;</a>")
execute_process(COMMAND truncate -s 3G ${files}/docs/sparse.txt COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND truncate -s 4G ${files}/docs/bomb-tail.xml COMMAND_ERROR_IS_FATAL ANY)

# A parameter entity of one long comment, expanded 300 times in the internal subset.
string(REPEAT "x" 100000 long)
file(WRITE ${files}/docs/comment.ent "<!--${long}-->")
string(REPEAT "%p;" 300 references)
file(WRITE ${files}/docs/comments.xml "<!DOCTYPE a [<!ENTITY % p SYSTEM 'comment.ent'>${references}]><a/>")

# Large enough that memory runs out inside them.
string(REPEAT "<i a='1'>t</i>" 100000 items)
file(WRITE ${files}/docs/large.xml "<r>${items}</r>")
write_with_inclusion(include-large.xml "href='large.xml'")
write_schema(docs/large.xsd "<element name='r'><complexType><sequence><element name='i' maxOccurs='unbounded'><complexType><simpleContent><extension base='string'><attribute name='a' type='int'/><attribute name='b' type='string' default='two'/></extension></simpleContent></complexType></element></sequence></complexType></element>")
file(WRITE ${files}/docs/large-schema.xml
    "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='large.xsd'>${items}</r>")

# Xerces removes an include whose fallback is empty, and an included element names an entity or a notation that
# its document does not declare.
file(WRITE ${files}/docs/include-empty-fallback.xml
    "<a><include xmlns='http://www.w3.org/2001/XInclude' href='missing.xml'><fallback/></include>text</a>")
file(WRITE ${files}/docs/undeclared-entity.xml "<!DOCTYPE i [<!ATTLIST i x ENTITY #IMPLIED>]><i x='zz'/>")
file(WRITE ${files}/docs/undeclared-notation.xml "<!DOCTYPE i [<!ATTLIST i x NOTATION (n) #IMPLIED>]><i x='n'/>")
write_with_inclusion(include-undeclared-entity.xml "href='undeclared-entity.xml'")
write_with_inclusion(include-undeclared-notation.xml "href='undeclared-notation.xml'")
# Xerces leaks the reader that it makes of a folder.
write_with_fallback(include-folder.xml "href='..'")
