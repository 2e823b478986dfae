// What the refusal tests share: a folder of files, a handler that hears nothing, and a parse refused at one
// of its allocations, as memory that runs out would refuse it.
#pragma once

#include "dom/SafeParser.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

// A folder of the test's own with these files in it, which goes with it.
class Folder {
public:
    explicit Folder(const std::map<std::string, std::string>& files);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

struct QuietHandler final : DOMErrorHandler {
    bool handleError(const DOMError&) override { return true; }
};

// One parse of a document by a parser. After a refusal it goes on with the parser that replaced the refused
// one.
using Parse = std::function<SafeParser::Outcome()>;

// What a parse gives when nothing refuses it: its failure, if any.
using Unrefused = std::optional<std::string>;

// Refuses the parse at its `n`th allocation, counted from 1: it must fail for want of memory, and `parser`
// must then parse a small text right. Where `n` lies past the parse's last allocation, the parse ends as it
// does unrefused: this returns false, and checks nothing.
bool RefusedAt(SafeParser& parser, const Parse& parse, std::size_t n, const Unrefused& unrefused = {});

// How many allocations a whole parse makes, as the last point at which it is refused: `isRefusedAt(n)`
// refuses it at `n` and tells whether that refused it.
std::size_t AllocationsOf(const std::function<bool(std::size_t n)>& isRefusedAt);

// The same, for a parse by `parser`: about, since a parser that has parsed before may make fewer.
std::size_t AllocationsOf(SafeParser& parser, const Parse& parse, const Unrefused& unrefused);

// Under valgrind or an emulator, a sweep takes only every so many points.
std::size_t Stride();

// Each how many points to refuse a parse of `allocations`: every `Stride()`th, or fewer so as to take no
// more than `most`.
std::size_t StrideOver(std::size_t allocations, std::size_t most);

bool UnderValgrind();

// What the allocator itself says is taken. Valgrind tells nothing, and sees every invalid access instead.
std::size_t AllocatedBytes();
