#!/usr/bin/env bash
# command-line.sh XMLHOST [EMULATOR...]: xmlhost's options, exit statuses, messages and log.
set -u
xmlhost=$1
emulator=("${@:2}")
failures=0

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit

fail() {
    printf 'FAILED at line %s: %s\n--- stdout\n%s\n--- stderr\n%s\n\n' "${BASH_LINENO[1]}" "$1" "$(<out)" "$(<err)"
    ((++failures))
}

# expect STATUS STDOUT STDERR [ARGUMENT...]: the two outputs are shell patterns.
expect() {
    "${emulator[@]}" "$xmlhost" "${@:4}" >out 2>err
    local status=$?
    [[ $status == "$1" && $(<out) == $2 && $(<err) == $3 ]] || fail "xmlhost ${*:4} (status $status)"
}

# logged COUNT FILE FIELD...: the last run wrote so many trace records from FILE with these fields.
logged() {
    local text found
    text=$(printf '%s\t' "${@:3}")
    found=$(sed -n -E "s|^\[trace\] xmlparser \.\./src/$2:[0-9]+ thread [0-9a-f]+: ||p" err | grep -c -x -F "$text")
    [[ $found == "$1" ]] || fail "$found records of $text"
}

script() { printf '%s\n' "$@" >s.js; }

script 'print("é", 1, null); print(); print(new XMLParserObject().parse("<a/>").firstChild.xml, gc())'
expect 0 $'é 1 null\n\n<a/> undefined' '' s.js
expect 0 $'é 1 null\n\n<a/> undefined' '' --gc-stress --log warning --log execution s.js
expect 0 $'é 1 null\n\n<a/> undefined' '' --gc-stress --seed 7 s.js
expect 2 '' '*--seed*' --seed seven s.js
expect 0 '*Usage:*--log*--gc-stress*' '' --help

# The plug-in and print get the text as UTF-8, made from its characters: each lone surrogate, high, low or at
# the end, as U+FFFD.
script 'const read = text => new XMLParserObject().parse(`<a>${text}</a>`).documentElement.getTextContent();' \
    'print(read("é"), read("\ud800"), read("\udc00y"), read("\ud800\ud800"), read("\ud83d\ude00"), "x\ud800")' \
    'new XMLParserObject().parse("<a/>\ud800")'
replaced=$'\xef\xbf\xbd'
expect 1 "é $replaced ${replaced}y $replaced$replaced 😀 x$replaced" '*parse on Parser failed with XMLException*' s.js

script 'print(scriptArgs.length, scriptArgs.join("|"))'
expect 0 '0 ' '' s.js
expect 0 '6 --help|--log|--||a b|é' '' s.js --help --log -- '' 'a b' é
expect 0 '2 \[a,b\]|\[\]' '' s.js '[a,b]' '[]'

# The arguments are UTF-8, and each piece that begins no character is U+FFFD: a name reaches its file.
script 'print(scriptArgs.map(a => [...a].map(c => c.codePointAt(0).toString(16)).join(" ")).join("|"))' \
    'print(new XMLParserObject().parseURI(scriptArgs[0]).documentElement.getTextContent())'
printf '<a>text</a>' >'é€😀.xml'
expect 0 $'e9 20ac 1f600 2e 78 6d 6c|fffd 41 fffd fffd fffd fffd 2f|fffd\ntext' '' s.js 'é€😀.xml' $'\xffA\xc3\xed\xa0\x80/' $'\xf0\x9f'

expect 2 '' '*SCRIPT*'
expect 2 '' '*--unknown*' --unknown s.js
expect 2 '' '*unknown*trace*' --log unknown s.js
expect 2 '' 'xmlhost: cannot read absent.js: *' absent.js
expect 2 '' 'xmlhost: cannot read .: *' .

mkdir alone
cp "$xmlhost" "$(dirname "$xmlhost")"/lib*.so alone
rm alone/libxmlparser.so
xmlhost=alone/xmlhost expect 2 '' 'xmlhost: cannot load the plug-in: *libxmlparser.so*' s.js

script 'print("before")' 'new XMLParserObject().parse()' 'print("after")'
expect 1 before 's.js:2: parse: argument 1 is missing (xmlparser 22)' s.js
script 'print("before")' ')'
expect 1 '' 's.js:2: SyntaxError: *' s.js
script 'throw 5'
expect 1 '' 's.js:1: *5' s.js
script '(function f() { f(); })()'
expect 1 '' 's.js:1: *too much recursion' s.js
script 'const name = {toString: () => parser.getFeature(name)}, parser = new XMLParserObject(); `${name}`'
expect 1 '' 's.js:1: *too much recursion' s.js

# The error tag is on without being asked for.
script 'new XMLParserObject().parse("<!DOCTYPE a [<!ENTITY e \"<b k=\x27\x27/>\">]><a>&e;</a>")' \
    '    .getElementsByTagName("b")[0].getAttributeNode("k").setValue("read-only")'
expect 1 '' $'\\[error\\] *unknown\ns.js:2: Internal unhandled exception*' s.js

cat >s.js <<'END'
const parser = new XMLParserObject(), doc = parser.parse('<a><b/></a>'), a = doc.documentElement;
for (const action of [
    () => parser.load(1, 2),
    () => parser.loadXML(),
    () => parser.parse('<a>\n  <b></a>'),
    () => parser.parse('<!DOCTYPE a SYSTEM "two\nlines"><a/>'),
    () => doc.createElement(),
    () => doc.createElement('1'),
    () => doc.createAttribute('1'),
    () => a.setAttribute('1', ''),
    () => a.getNodeType.call(a.childNodes),
    () => XMLTextObject.getData.call(a),
]) try { action(); } catch {}
const removed = a.removeChild(a.firstChild);
END
expect 0 '' '' s.js
expect 0 '' '*' --log trace s.js
failed='"%s.%s" on "%s" failed with'
illegal='invalid or illegal XML character'
logged 1 vnxmlparser 'parser_parseURI failed - argc=%d' 2
logged 1 vnxmlparser 'parser_parse failed - argc=%d' 0
logged 1 vnxmlparser "$failed XMLException. xerces message: %s" parser parse Parser \
    "expected end of tag 'b' (line 2, column 8)"
logged 1 vnxmldocument "$failed DOMException. xerces message: %s" document createElement Document "$illegal"
logged 1 vnxmlelement "$failed DOMException. xerces message: %s" element setAttribute Element "$illegal"
logged 1 vnxmlnode 'node_GetThisObject default class, type = %d' 5
logged 1 vnxmlcharacterdata 'characterdata_GetThisObject default class, type = %d' 9

# Every finalizer runs at shutdown. A failed parse makes a document too, unless it was refused.
logged 1 vnxmlprivate '***Delete Parser'
logged 2 vnxmlprivate '*Delete document'
logged 1 vnxmlprivate '**Delete Node, Type: %d' 4

holds() { "${@:2}" || fail "$1"; }
holds 'one record a line' test "$(grep -c -v '^\[trace\] ' err)" = 0
holds 'each native has its own line' test "$(grep -o 'vnxmldocument:[0-9]*' err | sort -u | wc -l)" = 2

exit $((failures > 0))
