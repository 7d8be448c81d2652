#include "support/runtime_spy.h"

#include "platform/runtime/runtime.h"
#include "support/process_state.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

struct Records {
    QStringList messages;
    QStringList titles;
    std::optional<int> status;
};

Records &records()
{
    static Records r;
    return r;
}

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { RuntimeSpy::clear(); }
    void OnTestEnd(const ::testing::TestInfo &) override { resetProcessState(); }
};

} // namespace

void RuntimeSpy::install()
{
    recordAgain();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
}

void RuntimeSpy::recordAgain()
{
    platform::Runtime::setMessageSink([](const QString &title, const QString &text) {
        records().titles << title;
        records().messages << text;
    });
    platform::Runtime::setTerminator([](int status) { records().status = status; });
}

void RuntimeSpy::clear()
{
    resetProcessState();
    records() = {};
}

QStringList RuntimeSpy::messages()
{
    return records().messages;
}

QStringList RuntimeSpy::titles()
{
    return records().titles;
}

std::optional<int> RuntimeSpy::endStatus()
{
    return records().status;
}

} // namespace testing_support
