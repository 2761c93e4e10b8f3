/*
 * Keeps a sorted set of custom words in memory and, given a path, mirrors it to a text file. Load
 * reads the file on a background sequence, and OnLoaded merges the result with words added
 * meanwhile. AddWord and RemoveWord change the set at once and go through Save, which tells the
 * observers first and then writes, or puts the write off until the load is done. A write replaces
 * the whole file.
 */
#include "platform/spellcheck/browser/spellcheck_custom_dictionary.h"

#include <unicode/utf8.h>

#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"

namespace spellcheck {

namespace {

// The file's single blocking sequence, so writes land in order and a read
// never sees half of one.
scoped_refptr<base::SequencedTaskRunner> FileSequence() {
  // NoDestructor keeps the runner for the life of the process; all dictionaries share it, whatever
  // their path.
  static base::NoDestructor<scoped_refptr<base::SequencedTaskRunner>> runner(
      base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
  return *runner;
}

std::set<std::string> ReadWords(const base::FilePath& path) {
  std::set<std::string> words;
  std::string contents;
  if (path.empty() || !base::ReadFileToString(path, &contents)) {
    return words;
  }
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) {
      end = contents.size();
    }
    std::string word = contents.substr(start, end - start);
    // Lines ended with CR LF give the same words as lines ended with LF.
    if (!word.empty() && word.back() == '\r') {
      word.pop_back();
    }
    // A line that is no valid word (damaged or hand-edited) is dropped.
    if (SpellcheckCustomDictionary::IsValidWord(word)) {
      words.insert(std::move(word));
    }
    start = end + 1;
  }
  return words;
}

void WriteWords(const base::FilePath& path, const std::string& data) {
  // The move onto the real name comes last, so a write that fails part way leaves the previous
  // file as it was.
  base::FilePath temporary(path.value() + ".tmp");
  base::CreateDirectory(path.DirName());
  if (!base::WriteFile(temporary, data) || !base::Move(temporary, path)) {
    LOG(ERROR) << "Cannot write the custom dictionary " << path;
    base::DeleteFile(temporary);
  }
}

}  // namespace

SpellcheckCustomDictionary::SpellcheckCustomDictionary(base::FilePath path)
    : path_(std::move(path)) {}

SpellcheckCustomDictionary::~SpellcheckCustomDictionary() {
  // Whoever waits for the words hears of the end, with no words to read.
  if (loading_) {
    loading_ = false;
    for (Observer& observer : observers_) {
      observer.OnCustomDictionaryLoaded();
    }
  }
}

// static
bool SpellcheckCustomDictionary::IsValidWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxWordBytes) {
    return false;
  }
  if (base::TrimWhitespaceASCII(word, base::TRIM_ALL).size() != word.size()) {
    return false;
  }
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(word.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(word.data(), i, length, c);
    // U8_NEXT gives a negative c for malformed UTF-8. A line break inside a word would split it in
    // two when the file is read back.
    if (c < 0 || c == '\n' || c == '\r') {
      return false;
    }
  }
  return true;
}

void SpellcheckCustomDictionary::Load() {
  if (loaded_ || loading_) {
    return;
  }
  loading_ = true;
  // The weak pointer drops the reply if the dictionary is gone before the read ends.
  FileSequence()->PostTaskAndReplyWithResult(
      FROM_HERE, base::BindOnce(&ReadWords, path_),
      base::BindOnce(&SpellcheckCustomDictionary::OnLoaded,
                     weak_factory_.GetWeakPtr()));
}

void SpellcheckCustomDictionary::OnLoaded(std::set<std::string> words) {
  // Words added while the file was read stay.
  words.merge(words_);
  words_ = std::move(words);
  loading_ = false;
  loaded_ = true;
  // A change made before the load finished has waited for this write of the merged set.
  if (write_pending_) {
    write_pending_ = false;
    Write();
  }
  for (Observer& observer : observers_) {
    observer.OnCustomDictionaryLoaded();
  }
}

bool SpellcheckCustomDictionary::HasWord(std::string_view word) const {
  return words_.find(std::string(word)) != words_.end();
}

bool SpellcheckCustomDictionary::AddWord(const std::string& word) {
  if (!IsValidWord(word) || !words_.insert(word).second) {
    return false;
  }
  Save(word, std::string());
  return true;
}

bool SpellcheckCustomDictionary::RemoveWord(const std::string& word) {
  if (words_.erase(word) == 0) {
    return false;
  }
  Save(std::string(), word);
  return true;
}

void SpellcheckCustomDictionary::Save(const std::string& added,
                                      const std::string& removed) {
  for (Observer& observer : observers_) {
    observer.OnCustomDictionaryChanged(added, removed);
  }
  if (path_.empty()) {
    return;
  }
  // Writing now would replace the file with only the words known so far and lose the rest. Load
  // does nothing if a read is already running.
  if (!loaded_) {
    // Written once the file's own words are in.
    write_pending_ = true;
    Load();
    return;
  }
  Write();
}

void SpellcheckCustomDictionary::Write() {
  std::string data;
  for (const std::string& word : words_) {
    data += word;
    data += '\n';
  }
  // The text is built before posting, so the background task holds its own data and does not touch
  // words_.
  FileSequence()->PostTask(FROM_HERE,
                           base::BindOnce(&WriteWords, path_, std::move(data)));
}

}  // namespace spellcheck
