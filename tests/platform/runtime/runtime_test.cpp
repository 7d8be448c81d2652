#include "platform/runtime/errors.h"
#include "platform/runtime/runtime.h"
#include "support/runtime_spy.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using testing_support::RuntimeSpy;

// Whether a handler arriving now would run. Once the end of an earlier
// handler is forgotten, only a handler left counted as running would keep
// it out.
bool aHandlerRunsAfterTheEndIsForgotten()
{
    platform::Runtime::resetForTesting();
    bool ran = false;
    platform::runHandler([&] { ran = true; });
    return ran;
}

TEST(RuntimeTest, UntrappedErrorShowsItsMessageAndEndsWithStatus1)
{
    bool after = false;
    platform::runHandler([&] {
        platform::raise(platform::err::TypeMismatch);
        after = true;
    });
    EXPECT_FALSE(after);
    ASSERT_EQ(RuntimeSpy::messages().size(), 1);
    EXPECT_EQ(RuntimeSpy::titles().front(), QStringLiteral("marlenby"));
    EXPECT_EQ(RuntimeSpy::messages().front(),
              QStringLiteral("Run-time error '13':\n\nType mismatch"));
    EXPECT_EQ(RuntimeSpy::endStatus(), 1);
}

TEST(RuntimeTest, TrappedErrorDoesNotEndTheProgram)
{
    int trapped = 0;
    platform::runHandler([&] {
        try {
            platform::raise(platform::err::FileNotFound);
        } catch (const platform::RuntimeError &e) {
            trapped = e.number();
        }
    });
    EXPECT_EQ(trapped, 53);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
}

TEST(RuntimeTest, EndStopsTheHandlerAndEveryLaterOne)
{
    bool rest = false;
    bool later = false;
    platform::runHandler([&] {
        platform::end();
        rest = true;
    });
    platform::runHandler([&] { later = true; });
    EXPECT_FALSE(rest);
    EXPECT_FALSE(later);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST(RuntimeTest, AHandlerArrivingWhileAnotherRunsIsDropped)
{
    bool inner = false;
    platform::runHandler([&] { platform::runHandler([&] { inner = true; }); });
    EXPECT_FALSE(inner);
}

TEST(RuntimeTest, DoEventsLetsPendingHandlersRunInside)
{
    QObject context;
    QStringList order;
    platform::runHandler([&] {
        QTimer::singleShot(0, &context, [&] {
            platform::runHandler([&] { order << QStringLiteral("pending"); });
        });
        order << QStringLiteral("before");
        platform::doEvents();
        order << QStringLiteral("after");
    });
    EXPECT_EQ(order, (QStringList{"before", "pending", "after"}));
}

TEST(RuntimeTest, EndInsideDoEventsUnwindsTheOuterHandlerToo)
{
    QObject context;
    bool outerGoesOn = false;
    platform::runHandler([&] {
        QTimer::singleShot(0, &context, [] { platform::runHandler([] { platform::end(); }); });
        platform::doEvents();
        outerGoesOn = true;
    });
    EXPECT_FALSE(outerGoesOn);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

struct ForeignExceptionCase {
    const char *name;
    void (*thrower)();
    const char *message;
};

void PrintTo(const ForeignExceptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class ForeignExceptionTest : public ::testing::TestWithParam<ForeignExceptionCase> {};

// An exception that is no run-time error of the program still ends it with
// a message, and the guard is left as if the handler had returned.
TEST_P(ForeignExceptionTest, EndsTheProgramWithARunTimeErrorMessage)
{
    const ForeignExceptionCase &c = GetParam();
    EXPECT_NO_THROW(platform::runHandler(c.thrower));
    EXPECT_EQ(RuntimeSpy::titles(), QStringList{QStringLiteral("marlenby")});
    EXPECT_EQ(RuntimeSpy::messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(RuntimeSpy::endStatus(), 1);
    EXPECT_TRUE(aHandlerRunsAfterTheEndIsForgotten());
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, ForeignExceptionTest,
    ::testing::Values(
        ForeignExceptionCase{"BadAlloc", [] { throw std::bad_alloc(); },
                             "Run-time error '7':\n\nOut of memory"},
        ForeignExceptionCase{"LengthError",
                             [] { throw std::length_error("list longer than it can be"); },
                             "Run-time error '51':\n\nInternal error: list longer than it can be"},
        ForeignExceptionCase{"NotAnException", [] { throw 42; },
                             "Run-time error '51':\n\nInternal error: an unknown exception"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RuntimeTest, ForeignExceptionInANestedHandlerUnwindsTheOuterOneAndRestoresTheCount)
{
    QObject context;
    bool outerGoesOn = false;
    platform::runHandler([&] {
        QTimer::singleShot(0, &context,
                           [] { platform::runHandler([] { throw std::bad_alloc(); }); });
        platform::doEvents();
        outerGoesOn = true;
    });
    EXPECT_FALSE(outerGoesOn);
    EXPECT_EQ(RuntimeSpy::messages(),
              QStringList{QStringLiteral("Run-time error '7':\n\nOut of memory")});
    EXPECT_TRUE(aHandlerRunsAfterTheEndIsForgotten());
}

TEST(RuntimeTest, ShowErrorMessageAloneDoesNotEnd)
{
    platform::showErrorMessage(platform::RuntimeError(platform::err::Overflow));
    EXPECT_EQ(RuntimeSpy::messages(),
              QStringList{QStringLiteral("Run-time error '6':\n\nOverflow")});
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
    bool ran = false;
    platform::runHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// What must be given back to the system runs when the program ends, however
// it ends, before the process stops.
struct EndCase {
    const char *name;
    std::function<void()> handler;
    int status;
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

class BeforeEndTest : public ::testing::TestWithParam<EndCase> {
protected:
    // Hooks stay for the life of the process: these two write only while a
    // test of this suite watches.
    static void SetUpTestSuite()
    {
        static const bool added = [] {
            platform::Runtime::beforeEnd([] { note(QStringLiteral("first")); });
            platform::Runtime::beforeEnd([] { note(QStringLiteral("second")); });
            return true;
        }();
        (void)added;
    }
    void SetUp() override { s_log = &log; }
    void TearDown() override { s_log = nullptr; }

    static void note(const QString &hook)
    {
        if (s_log)
            *s_log << hook +
                          (RuntimeSpy::endStatus() ? QStringLiteral(" after the end") : QString());
    }

    QStringList log;
    static inline QStringList *s_log = nullptr;
};

TEST_P(BeforeEndTest, HooksRunInOrderBeforeTheProcessStops)
{
    platform::runHandler(GetParam().handler);
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(RuntimeSpy::endStatus(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BeforeEndTest,
    ::testing::Values(EndCase{"EndStatement", [] { platform::end(); }, 0},
                      EndCase{"UntrappedError", [] { platform::raise(platform::err::Overflow); },
                              1},
                      EndCase{"ForeignException", [] { throw std::bad_alloc(); }, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RuntimeTest, AdviceIsOneLineBelowTheErrorsText)
{
    platform::showErrorMessage(platform::RuntimeError(platform::err::TypeMismatch),
                               QStringLiteral("Try again."));
    EXPECT_EQ(RuntimeSpy::messages(),
              QStringList{QStringLiteral("Run-time error '13':\n\nType mismatch\nTry again.")});
}

} // namespace
