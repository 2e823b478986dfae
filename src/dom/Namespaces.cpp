#include "Namespaces.h"

#include <algorithm>
#include <charconv>

bool IsReserved(std::u16string_view prefix, std::u16string_view uri)
{
    return prefix == u"xmlns" || uri == kXmlnsNamespace || (prefix == u"xml") != (uri == kXmlNamespace);
}

bool IsDeclaration(std::u16string_view name)
{
    return name.starts_with(u"xmlns") && (name.size() == 5 || name[5] == u':');
}

std::u16string_view DeclaredPrefix(std::u16string_view name)
{
    return name.substr(std::min<std::size_t>(name.size(), 6));
}

Namespaces::Namespaces()
{
    add({u"xml", kXmlNamespace}).isDeclared = true;
    m_levels.push_back({0, 1});
}

const std::u16string_view* Namespaces::lookUp(std::u16string_view prefix, bool isOutside) const
{
    static constexpr std::u16string_view kNoNamespace;
    std::size_t entry = inForce(prefix);
    while (isOutside && entry != kNone && entry >= m_levels.back().start)
        entry = m_entries[entry].shadowed;
    if (entry != kNone)
        return &m_entries[entry].binding.uri;
    return prefix.empty() ? &kNoNamespace : nullptr;
}

std::size_t Namespaces::inForce(std::u16string_view prefix) const
{
    const auto found = m_inForce.find(prefix);
    return found == m_inForce.end() ? kNone : found->second;
}

Namespaces::Entry* Namespaces::here(std::u16string_view prefix)
{
    const std::size_t found = inForce(prefix);
    return found != kNone && found >= m_levels.back().start ? &m_entries[found] : nullptr;
}

Namespaces::Entry& Namespaces::add(Binding binding)
{
    const std::size_t index = m_entries.size();
    std::size_t& prefix = m_inForce.try_emplace(binding.prefix, kNone).first->second;
    std::size_t& uri = m_lastOfUri.try_emplace(binding.uri, kNone).first->second;
    m_entries.push_back({binding, prefix, uri, nullptr});
    prefix = uri = index;
    return m_entries.back();
}

// Fixes a binding for the element, unless another name on it needs the prefix for another namespace.
void Namespaces::need(Binding binding)
{
    Entry* entry = here(binding.prefix);
    if (!entry)
        entry = &add(binding);
    else if (entry->binding.uri != binding.uri)
        return; // declarations come after the needs, so this is another need
    entry->isNeeded = true;
}

bool Namespaces::open(const Name& element, std::span<const TagAttribute> attributes,
                      std::span<const Binding> needs, std::span<const Binding> given)
{
    m_levels.push_back({m_entries.size(), m_levels.back().nextMade});
    m_items.clear();
    m_chosen.assign(attributes.size(), {});
    m_level1Names.clear();
    for (const TagAttribute& attribute : attributes) {
        const std::u16string_view name = attribute.name.name;
        if (const std::size_t colon = name.find(u':'); attribute.name.isLevel1() && colon != name.npos)
            m_level1Names.emplace(name.substr(colon + 1), name.substr(0, colon));
    }

    // The element's own name, and what else must hold on it. A conflict among these shows in the text, where
    // the start tag is checked. A name of DOM Level 1 is in no namespace, unless a declaration of its own
    // kind puts it in one: it is taken out of any other default, and its own declarations stand as they are.
    if (!element.isLevel1()) {
        need({element.prefix, element.uri});
    } else if (std::ranges::none_of(attributes,
                                    [](const TagAttribute& a) { return a.name.name == u"xmlns"; })) {
        const std::size_t found = inForce(u"");
        if (found == kNone || !m_entries[found].isForLevel1)
            need({u"", u""});
    }
    for (const Binding& binding : needs)
        need(binding);
    // Those that the document type gives defaults of their local names come first: whatever a default's
    // prefix is bound to, the default comes back in that namespace unless an attribute has its name.
    const auto isNamespaced = [&](std::size_t i) {
        return !IsDeclaration(attributes[i].name.name) && !attributes[i].name.uri.empty();
    };
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (isNamespaced(i) && fits(attributes[i].preferred, attributes[i]))
            choose(i, attributes[i].preferred, attributes[i].name.uri);
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (isNamespaced(i) && m_chosen[i].empty() && !bindAttribute(attributes[i], i))
            return false;
    }
    for (const TagAttribute& attribute : attributes) {
        if (IsDeclaration(attribute.name.name) && attribute.isWritten)
            declare(attribute);
    }
    for (const Binding& binding : given)
        give(binding);

    // Each declaration goes just before the first name that needs it; one that none needs stays in its place.
    if (const Entry* own = here(element.isLevel1() ? u"" : element.prefix); own && own->isNeeded)
        writeDeclaration(own->binding.prefix);
    for (const Binding& binding : needs)
        writeDeclaration(binding.prefix);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const TagAttribute& attribute = attributes[i];
        const std::u16string_view name = attribute.name.name;
        if (IsDeclaration(name)) {
            const Entry* entry = here(DeclaredPrefix(name));
            if (entry && entry->source == &attribute)
                writeDeclaration(DeclaredPrefix(name));
        } else if (attribute.isWritten) {
            if (!attribute.name.uri.empty())
                writeDeclaration(m_chosen[i]);
            m_items.push_back({&attribute, m_chosen[i], attribute.name.uri});
        }
    }
    return true;
}

void Namespaces::openAsTheyStand(std::span<const TagAttribute> attributes)
{
    m_levels.push_back({m_entries.size(), m_levels.back().nextMade});
    m_items.clear();
    for (const TagAttribute& attribute : attributes) {
        if (attribute.isWritten)
            m_items.push_back({&attribute, u"", attribute.name.uri});
    }
}

void Namespaces::close()
{
    for (std::size_t start = m_levels.back().start; m_entries.size() > start; m_entries.pop_back()) {
        // The keys stay, so that the next element that binds them allocates nothing.
        const Entry& entry = m_entries.back();
        m_inForce.find(entry.binding.prefix)->second = entry.shadowed;
        m_lastOfUri.find(entry.binding.uri)->second = entry.sameUri;
    }
    m_levels.pop_back();
}

// Its own prefix if it is free, or else one bound to its namespace, or a new one.
bool Namespaces::bindAttribute(const TagAttribute& attribute, std::size_t index)
{
    const std::u16string_view uri = attribute.name.uri;
    std::u16string_view prefix = attribute.name.prefix;
    if (!fits(prefix, attribute))
        prefix = boundPrefix(uri);
    if (!fits(prefix, attribute))
        prefix = madePrefix(attribute);
    if (prefix.empty())
        return false;
    choose(index, prefix, uri);
    return true;
}

void Namespaces::choose(std::size_t index, std::u16string_view prefix, std::u16string_view uri)
{
    m_chosen[index] = prefix;
    need({prefix, uri});
}

// Whether the attribute can be written with the prefix: another name does not need it for another namespace,
// XML allows it, and no name of DOM Level 1 is written so.
bool Namespaces::fits(std::u16string_view prefix, const TagAttribute& attribute) const
{
    const std::u16string_view uri = attribute.name.uri;
    if (prefix.empty() || IsReserved(prefix, uri))
        return false;
    const std::size_t found = inForce(prefix);
    if (found != kNone && found >= m_levels.back().start && m_entries[found].binding.uri != uri)
        return false;
    const auto [first, last] = m_level1Names.equal_range(attribute.name.localName);
    return std::none_of(first, last, [&](const auto& written) { return written.second == prefix; });
}

// A prefix in force for the namespace, or "".
std::u16string_view Namespaces::boundPrefix(std::u16string_view uri) const
{
    const auto found = m_lastOfUri.find(uri);
    for (std::size_t entry = found == m_lastOfUri.end() ? kNone : found->second; entry != kNone;
         entry = m_entries[entry].sameUri) {
        const std::u16string_view prefix = m_entries[entry].binding.prefix;
        if (!prefix.empty() && inForce(prefix) == entry)
            return prefix;
    }
    return {};
}

// "ns1", "ns2" and so on: the first that is bound to nothing. The count goes on from the element's ancestors,
// and a prefix that one of them binds stays bound inside it, so their counts pass it too: finding one takes
// constant time.
std::u16string_view Namespaces::madePrefix(const TagAttribute& attribute)
{
    if (attribute.name.uri == kXmlNamespace || attribute.name.uri == kXmlnsNamespace)
        return {};
    std::u16string prefix;
    while (true) {
        const unsigned number = m_levels.back().nextMade++;
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        prefix.assign(u"ns");
        prefix.append(digits, end);
        const std::size_t bound = inForce(prefix);
        if (bound == kNone) {
            if (fits(prefix, attribute))
                return m_madePrefixes.emplace_back(std::move(prefix));
            continue;
        }
        for (std::size_t level = m_levels.size() - 1;
             level-- > 0 && bound < m_levels[level + 1].start && m_levels[level].nextMade == number;)
            m_levels[level].nextMade = number + 1;
    }
}

// A declaration binds its prefix unless a name needs that for another namespace, or another declaration of
// the element binds it already.
void Namespaces::declare(const TagAttribute& declaration)
{
    const std::u16string_view prefix = DeclaredPrefix(declaration.name.name);
    Entry* entry = here(prefix);
    if (!entry) {
        entry = &add({prefix, declaration.value});
        entry->isForLevel1 = declaration.name.isLevel1();
    } else if (entry->isDeclared || entry->binding.uri != declaration.value) {
        return;
    }
    entry->isDeclared = true;
    entry->source = &declaration;
}

// What the document type declares binds its prefix unless the tag declares that. So where a name needs
// another namespace, or the element declares another, the tag writes that, in force outside or not.
void Namespaces::give(Binding binding)
{
    Entry* entry = here(binding.prefix);
    if (!entry) {
        entry = &add(binding);
    } else if (entry->binding.uri != binding.uri) {
        entry->isGivenOtherwise = true;
        return;
    } else if (entry->isDeclared) {
        return;
    }
    entry->isDeclared = true;
    entry->isWritten = true; // by the document type
}

// Writes the declaration of a binding of the element, once, unless the same binding is in force outside it.
void Namespaces::writeDeclaration(std::u16string_view prefix)
{
    Entry* entry = here(prefix);
    if (!entry || entry->isWritten)
        return;
    entry->isWritten = true;
    const std::u16string_view* outside = findOutside(prefix);
    if (!entry->source && !entry->isGivenOtherwise && outside && *outside == entry->binding.uri)
        return;
    m_items.push_back({nullptr, prefix, entry->binding.uri});
}
