// Rows of a table, each checked in a child process of its own: a row that crashes, or that a sanitizer or
// valgrind stops, fails alone and leaves the others to be seen.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Runs `check(row)` for each row in a child, as many at once as there are cores. The child's checks are
// gtest's. A row fails the test if its child fails a check, dies of a signal or exits otherwise than with 0,
// and the failure quotes the head of what the child wrote. Returns the progress that each child noted last.
std::vector<std::size_t> CheckEachInChild(const std::vector<std::string>& rows,
                                          const std::function<void(std::size_t row)>& check);

// In a row's child, what it has reached, which the row's failure tells if the child dies, such as the
// allocation that it refuses. Elsewhere, nothing.
void NoteProgress(std::size_t point);
