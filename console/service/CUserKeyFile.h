// CUserKeyFile: the user key document (.ZK4), one user's level, setup memories, preferences,
// MIDI remote setups and event list as a QKT container of type 4.
#pragma once

#include "TDocuSaveLoad.h"

class PluvoIMemAPI;

class CUserKeyFile : public NS_Utilities::TDocuSaveLoad {
public:
    // model may be null: the document then writes an empty container and reads nothing.
    explicit CUserKeyFile(PluvoIMemAPI* model);

    QString DSL_documentTitle() const override;
    void DSL_newDocument() override;
    LONG DSL_writeDocument(QDataStream& stream, int fileType) override;
    LONG DSL_readDocument(QDataStream& stream, int fileType) override;
    // Checks the whole file against the model; nothing is changed by it.
    LONG DSL_loadTest(QDataStream& stream, int fileType) override;
    void DSL_beforeLoad(int fileType) override;
    void DSL_setDocumentName(const QString& name) override;
    QString DSL_applicationName() const override;

    // The administrator password the user key carries (up to 8 Latin-1 characters).
    QString password() const { return m_password; }
    void setPassword(const QString& text) { m_password = text; }

private:
    PluvoIMemAPI* m_model;
    QString m_password;
};
