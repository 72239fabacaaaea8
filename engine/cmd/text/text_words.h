#pragma once
// Word classes of characters for word-wise caret moves, deletion and double-click selection: letters
// and digits, Han, Hiragana, Katakana and Hangul each make words of their own; everything else is not
// part of a word.

#include <cstddef>
#include <string_view>
#include <vector>

namespace brendosta::engine {

enum class WordClass : unsigned char { other = 0, word = 1, han = 2, hiragana = 3, katakana = 4, hangul = 5 };

// The class at `index`; other at or past the end. A combining mark takes the class of the nearest
// earlier character that is not one (of the first character when there is none).
WordClass word_class_at(std::u32string_view chars, std::size_t index);
// Every character's class, in one pass.
std::vector<WordClass> word_classes(std::u32string_view chars);
// Skips class-other characters forwards, then the run of the class reached; the index after it.
std::size_t next_word_end(std::u32string_view chars, std::size_t index);
// Skips class-other characters backwards, then the run of the class reached; the start of that run.
std::size_t previous_word_start(std::u32string_view chars, std::size_t index);

}  // namespace brendosta::engine
