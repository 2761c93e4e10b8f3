/*
 * Holds callbacks waiting for a decision, per WebContents and per kind of request. Await attaches
 * the store on first use and queues the answer; Decided empties one kind's queue and runs it with
 * a single result. A decision that finds nothing queued is not remembered for a later Await.
 */
#include "platform/content/public/browser/page_request_answers.h"

#include <memory>
#include <utility>

#include "platform/content/public/browser/web_contents.h"

namespace content {
namespace {

// Only its address matters: Await and Decided must pass the same one.
const char kPageRequestAnswersKey = 0;

}  // namespace

PageRequestAnswers::PageRequestAnswers() = default;

PageRequestAnswers::~PageRequestAnswers() = default;

// static
void PageRequestAnswers::Await(WebContents* contents,
                               Kind kind,
                               Answer answer) {
  auto* answers = static_cast<PageRequestAnswers*>(
      contents->GetUserData(&kPageRequestAnswersKey));
  if (!answers) {
    answers = new PageRequestAnswers();
    contents->SetUserData(&kPageRequestAnswersKey,
                          std::unique_ptr<PageRequestAnswers>(answers));
  }
  answers->waiting_[static_cast<int>(kind)].push_back(std::move(answer));
}

// static
void PageRequestAnswers::Decided(WebContents* contents,
                                 Kind kind,
                                 bool granted) {
  auto* answers = contents ? static_cast<PageRequestAnswers*>(
                                 contents->GetUserData(&kPageRequestAnswersKey))
                           : nullptr;
  if (!answers) {
    return;
  }
  // Taken out first: an answer may ask again.
  std::vector<Answer> waiting =
      std::move(answers->waiting_[static_cast<int>(kind)]);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  answers->waiting_[static_cast<int>(kind)].clear();
  for (Answer& answer : waiting) {
    std::move(answer).Run(granted);
  }
}

}  // namespace content
