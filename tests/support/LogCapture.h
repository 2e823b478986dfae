// Collects the log records and core errors of the process for as long as it lives.
#pragma once

#include "Tag.dec.h"
#include "host/CoreError.h"
#include "host/LogControl.h"
#include "host/Logger.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

class LogCapture final : nLog::iSink, n_debug::nCoreError::iReporter {
public:
    struct Record {
        std::string tag;
        std::string module;
        std::string file;
        long line;
        long thread;
        std::string text;
    };

    struct CoreError {
        std::string text;
        bool mayThrow;
        std::string module;
        std::string file;
        int line;
    };

    // Switches the named tags on, and leaves the others as they are: "error" is on by default.
    // In the end every tag is put back as it was, whoever has switched it since.
    LogCapture(std::initializer_list<std::string_view> tags = {})
    {
        for (std::string const& name : nLog::gTagNames())
            mWasActive[name] = nLog::gIsTagActive(name);
        for (std::string_view const name : tags) {
            if (!nLog::gSetTagActive(name, true))
                throw std::invalid_argument("unknown log tag");
        }
        mOuterSink = nLog::gSetSink(this);
        mOuterReporter = n_debug::nCoreError::gSetReporter(this);
    }

    ~LogCapture() override
    {
        n_debug::nCoreError::gSetReporter(mOuterReporter);
        nLog::gSetSink(mOuterSink);
        for (auto const& [name, active] : mWasActive)
            nLog::gSetTagActive(name, active);
    }

    // Each of these gives what has come since the last take.
    std::vector<Record> takeRecords() { return take(mRecords); }
    std::vector<CoreError> takeCoreErrors() { return take(mCoreErrors); }
    std::vector<std::string> takeTexts() { return textsOf(takeRecords()); }
    std::vector<std::string> takeCoreErrorTexts() { return textsOf(takeCoreErrors()); }

    // Run after a record or a core error is collected, for a test that plays a failing host.
    std::function<void(Record const&)> onRecord;
    std::function<void(CoreError const&)> onCoreError;

private:
    template <class... Tags>
    using Proxies = std::tuple<nLog::ecStaticTagProxyHolder<Tags>...>;

    void vWrite(nLog::cLoggerCollector const& record) override
    {
        std::string tag(record.tag ? record.tag->fName() : "");
        collect(
            mRecords, onRecord,
            {std::move(tag), record.module, record.file, record.line, record.thread, record.stream.str()});
    }

    void vReport(n_debug::nCoreError::sReport const& report) override
    {
        collect(mCoreErrors, onCoreError,
                {report.message, report.mayThrow, report.module, report.file, report.line});
    }

    template <class Item>
    void collect(std::vector<Item>& items, std::function<void(Item const&)> const& then, Item const& item)
    {
        {
            std::scoped_lock const lock(mMutex);
            items.push_back(item);
        }
        if (then)
            then(item);
    }

    template <class Item>
    std::vector<Item> take(std::vector<Item>& items)
    {
        std::scoped_lock const lock(mMutex);
        return std::exchange(items, {});
    }

    template <class Item>
    static std::vector<std::string> textsOf(std::vector<Item> const& items)
    {
        std::vector<std::string> texts;
        texts.reserve(items.size());
        for (Item const& item : items)
            texts.push_back(item.text);
        return texts;
    }

    Proxies<nLog::nBasic::sErrorTag_, nLog::nBasic::sErrorPerformanceTag_, nLog::nBasic::sIncompleteTag_,
            nLog::nBasic::sExecutionTag_, nLog::nBasic::sTraceTag_, nLog::nBasic::sTraceDebugInfoTag_,
            nLog::nBasic::sWarningTag_, nLog::nBasic::sWarningPerformanceTag_>
        mProxies;
    std::map<std::string, bool> mWasActive;
    nLog::iSink* mOuterSink = nullptr;
    n_debug::nCoreError::iReporter* mOuterReporter = nullptr;
    std::mutex mMutex;
    std::vector<Record> mRecords;
    std::vector<CoreError> mCoreErrors;
};
