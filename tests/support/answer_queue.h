// What a recording responder keeps: every request in order, and the answers to give,
// in order, then the default answer once they are used up.
#pragma once

#include <QList>
#include <deque>
#include <utility>

template <typename Request, typename Reply>
class AnswerQueue {
public:
    explicit AnswerQueue(Reply fallback) : defaultAnswer(std::move(fallback)) {}

    void Answer(Reply reply) { answers.push_back(std::move(reply)); }

    QList<Request> requests;
    std::deque<Reply> answers;
    Reply defaultAnswer;

protected:
    // Records the request and gives the next answer.
    Reply Take(const Request& request)
    {
        requests.append(request);
        if (answers.empty())
            return defaultAnswer;
        Reply reply = std::move(answers.front());
        answers.pop_front();
        return reply;
    }
};
