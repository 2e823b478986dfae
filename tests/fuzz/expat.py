#!/usr/bin/env python3
"""expat.py COMMAND...: runs the fuzzer, as `xmlhost fuzz.js SEED CALLS texts`, and reads each `xml` text that it
checks once more, with expat and namespaces. The fuzzer writes a line for each: a JSON object with the text, the
description of the original tree (see `describe` in fuzz.js), and whether the text is a whole document or holds
an element under its document's type. Exits 1 at the first text that expat does not read as that tree.

Expat reads XML 1.0 only, so a document of XML 1.1 is passed over. A reader that does not read a document's
external subset, or the parameter entities of its internal one, must pass over the declarations that follow
them: such a document is only read, to see that it is well formed. Expat takes names by the rules of the fourth
edition of XML 1.0, which allow no character beyond U+FFFF, so a text that it refuses for such a name is passed
over too."""

import itertools
import json
import re
import subprocess
import sys
from xml.parsers import expat

ANY_NAMESPACE, ANYTHING, UNORDERED, NEXT, ORDERED = '\0', '\x01', '\x02', '\x03', '\x04'


def quoted(value):
    return json.dumps(value, ensure_ascii=False)


def units(text):
    """The sort key of a string in JavaScript, which compares UTF-16 code units."""
    return text.encode('utf-16-be', 'surrogatepass')


class Told(str):
    """A node that is told as it stands: a comment or an instruction."""


class Element:
    def __init__(self, name, attributes):
        self.name, self.attributes, self.children = name, attributes, []


# Expat refuses a namespace that holds the separator, and XML 1.0 holds no U+0001.
SEPARATOR = '\x01'


def name_of(expanded):
    """Expat gives "uri", the separator and "local", or "local" for no namespace."""
    uri, _, local = expanded.rpartition(SEPARATOR)
    return '{%s}%s' % (quoted(uri), local)


class Reading:
    """What expat reports of one text, as a tree."""

    def __init__(self, text):
        self.top, self.open, self.entities, self.notations = [], [], {}, {}
        self.doctype, self.in_doctype, self.reads_whole = None, False, True
        parser = expat.ParserCreate(namespace_separator=SEPARATOR)
        parser.ordered_attributes = True
        parser.buffer_text = True
        for name in dir(self):
            if name.endswith('Handler'):
                setattr(parser, name, getattr(self, name))
        parser.Parse(text, True)

    def add(self, node):
        (self.open[-1].children if self.open else self.top).append(node)

    def StartDoctypeDeclHandler(self, name, system, public, has_internal_subset):
        self.doctype, self.in_doctype = (name, public, system), True
        if system is not None:
            self.reads_whole = False
        self.add(self.describe_doctype)

    def EndDoctypeDeclHandler(self):
        self.in_doctype = False

    def EntityDeclHandler(self, name, is_parameter, value, base, system, public, notation):
        if not is_parameter:
            self.entities.setdefault(name, (public, system, notation))

    def NotationDeclHandler(self, name, base, system, public):
        self.notations.setdefault(name, (public, system))

    def NotStandaloneHandler(self):
        self.reads_whole = False
        return 1

    def SkippedEntityHandler(self, name, is_parameter):
        self.reads_whole = False

    def StartElementHandler(self, name, attributes):
        element = Element(name, list(zip(attributes[::2], attributes[1::2])))
        self.add(element)
        self.open.append(element)

    def EndElementHandler(self, name):
        self.open.pop()

    def CharacterDataHandler(self, data):
        children = self.open[-1].children
        if children and type(children[-1]) is str:
            children[-1] += data
        else:
            children.append(data)

    def CommentHandler(self, data):
        if not self.in_doctype:
            self.add(Told('<!--%s-->' % quoted(data)))

    def ProcessingInstructionHandler(self, target, data):
        if not self.in_doctype:
            self.add(Told('<?%s %s?>' % (target, quoted(data))))

    # As fuzz.js tells them: an empty literal of an entity or a notation is none, as is an empty public id.
    def describe_doctype(self):
        name, public, system = self.doctype
        ids = lambda public, system: '%s %s' % (quoted(public or None), quoted(system or None))
        entities = ['<!ENTITY %s %s %s>' % (entity, ids(public, system), quoted(notation))
                    for entity, (public, system, notation) in self.entities.items()]
        notations = ['<!NOTATION %s %s>' % (notation, ids(*values)) for notation, values in self.notations.items()]
        declared = ''.join(sorted(entities, key=units)) + ''.join(sorted(notations, key=units))
        return '<!DOCTYPE %s %s %s [%s]>' % (name, quoted(public or None), quoted(system), declared)


def describe(nodes):
    parts = []
    for node in nodes:
        if callable(node):
            parts.append(node())
        elif isinstance(node, Element):
            pairs = []
            for name, value in node.attributes:
                told = '%s=%s' % (name_of(name), quoted(value))
                pairs.append('%s=%s\0 %s' % (name.rpartition(SEPARATOR)[2], quoted(value), told))
            pairs = ''.join(pair[pair.index('\0') + 1:] for pair in sorted(pairs, key=units))
            parts.append('<%s%s>%s</>' % (name_of(node.name), pairs, describe(node.children)))
        elif isinstance(node, Told):
            parts.append(node)
        elif node:
            parts.append(quoted(node))
    return ''.join(parts)


def fits(description, expected):
    """Whether the description is the expected one, where a mark stands for anything of its kind, and the
    attributes between UNORDERED and ORDERED for themselves in any order."""
    marks = {ANY_NAMESPACE: r'"(?:[^"\\]|\\.)*"', ANYTHING: '.*'}

    def literal(text):
        return ''.join(marks.get(piece) or re.escape(piece) for piece in re.split('([\0\x01])', text))

    parts = re.split('%s(.*?)%s' % (UNORDERED, ORDERED), expected, flags=re.S)
    pattern = ''.join(literal(part) if i % 2 == 0 else '(?:%s)' % '|'.join(
        ''.join(map(literal, order)) for order in itertools.permutations(part.split(NEXT)[:5]))
        for i, part in enumerate(parts))
    return re.fullmatch(pattern, description, re.S) is not None


def mismatch(checked, complaint):
    print('expat: %s, at call %s:\n%s\n%s' % (complaint, checked['call'], checked['text'], checked['tree']))
    if 'found' in checked:
        print(checked['found'])


def has_wide_name(text):
    """Whether a tag of the text holds a character beyond U+FFFF outside its values."""
    tags = (re.sub(r'"[^"]*"', '', tag) for tag in re.findall(r'<[^!?](?:[^>"]|"[^"]*")*>', text))
    return any(max(tag, default=' ') > '\uffff' for tag in tags)


def main(command):
    fuzzer = subprocess.Popen(command, stdout=subprocess.PIPE, text=True, encoding='utf-8')
    read = passed_over = 0
    for line in fuzzer.stdout:
        if not line.startswith('{'):
            print(line, end='', flush=True)
            continue
        checked = json.loads(line)
        if checked['text'].startswith('<?xml version="1.1"'):
            passed_over += 1
            continue
        try:
            reading = Reading(checked['text'])
        except expat.ExpatError as error:
            if has_wide_name(checked['text']):
                passed_over += 1
                continue
            fuzzer.kill()
            return mismatch(checked, 'does not read: %s' % error) or 1
        if not reading.reads_whole:
            passed_over += 1
            continue
        read += 1
        checked['found'] = describe(reading.top if checked['whole'] else reading.top[-1:])
        if not fits(checked['found'], checked['tree']):
            fuzzer.kill()
            return mismatch(checked, 'reads another tree') or 1
    if fuzzer.wait() != 0:
        return fuzzer.returncode
    print('expat read %d texts as the same trees, and passed over %d' % (read, passed_over))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
