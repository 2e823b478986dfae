#include "Forked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Progress = std::atomic<std::size_t>;

Progress* gProgress = nullptr; // the child's word

// The checks that have failed so far in the running test, the parent's included.
int FailedChecks()
{
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result.total_part_count(); ++i)
        failed += result.GetTestPartResult(i).failed();
    return failed;
}

// The first lines of what a child wrote: a sanitizer's report names its frames there.
std::string Head(int output)
{
    constexpr std::size_t kMostLines = 40;
    std::string text(16 * 1024, '\0');
    const ssize_t length = pread(output, text.data(), text.size(), 0);
    text.resize(std::max<ssize_t>(length, 0));
    std::size_t end = 0;
    for (std::size_t line = 0; line < kMostLines && end != std::string::npos; ++line)
        end = text.find('\n', end + (line > 0));
    return text.substr(0, end);
}

std::string HowItEnded(int status)
{
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

void NoteProgress(std::size_t point)
{
    if (gProgress)
        *gProgress = point;
}

std::vector<std::size_t> CheckEachInChild(const std::vector<std::string>& rows,
                                          const std::function<void(std::size_t row)>& check)
{
    std::vector<std::size_t> reached(rows.size());
    // One word for each row, which its child writes and this process reads.
    const std::size_t bytes = std::max<std::size_t>(rows.size(), 1) * sizeof(Progress);
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        ADD_FAILURE() << "no shared memory";
        return reached;
    }
    const std::unique_ptr<void, std::function<void(void*)>> unmap(shared, [&](void* p) { munmap(p, bytes); });
    auto* progress = static_cast<Progress*>(shared);
    for (std::size_t row = 0; row < rows.size(); ++row)
        new (progress + row) Progress(0);

    struct Child {
        std::size_t row;
        int output; // what it writes, in memory
    };
    std::map<pid_t, Child> running;
    const auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid < 0)
            return;
        const auto [row, output] = running.extract(pid).mapped();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << rows[row] << ": " << HowItEnded(status) << ", at allocation "
                          << progress[row].load() << "\n"
                          << Head(output);
        }
        close(output);
    };

    const std::size_t parallel = std::max(1U, std::thread::hardware_concurrency());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (running.size() >= parallel)
            reap();
        const int output = memfd_create("row", 0);
        std::fflush(nullptr);
        const pid_t pid = output < 0 ? -1 : fork();
        if (pid < 0) {
            ADD_FAILURE() << rows[row] << ": no child";
            break;
        }
        if (pid == 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            const int failedBefore = FailedChecks();
            gProgress = progress + row;
            check(row);
            std::fflush(nullptr);
            // By exit, so that the leak checker looks at the child too.
            std::exit(FailedChecks() > failedBefore ? 1 : 0);
        }
        running.emplace(pid, Child{row, output});
    }
    while (!running.empty())
        reap();
    for (std::size_t row = 0; row < rows.size(); ++row)
        reached[row] = progress[row];
    return reached;
}
