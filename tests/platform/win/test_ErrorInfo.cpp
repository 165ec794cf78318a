// Error objects: the description a callee sets is taken once by its caller, on its thread.
#include "win/errorinfo.h"
#include "win/olestr.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ErrorInfo, ADescriptionIsTakenOnceOnItsOwnThread)
{
    SetErrorInfo(0, nullptr);
    EXPECT_TRUE(zt4rTakeErrorDescription().isEmpty());
    zt4rSetErrorDescription(QStringLiteral("Checksum error."));
    QString elsewhere = QStringLiteral("untouched");
    std::thread([&] { elsewhere = zt4rTakeErrorDescription(); }).join();
    EXPECT_TRUE(elsewhere.isEmpty());
    EXPECT_EQ(zt4rTakeErrorDescription(), QStringLiteral("Checksum error."));
    EXPECT_TRUE(zt4rTakeErrorDescription().isEmpty());

    // A newer object replaces the older; clearing leaves none.
    zt4rSetErrorDescription(QStringLiteral("first"));
    zt4rSetErrorDescription(QStringLiteral("second"));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(info->GetDescription(&text), S_OK);
    EXPECT_EQ(qStringFromOle(text), QStringLiteral("second"));
    SysFreeString(text);
    EXPECT_EQ(SetErrorInfo(0, info), S_OK);
    info->Release();
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(info, nullptr);
}
