#pragma once
// TDataModule_Library: the library's data module. It holds the one database component through which
// all database work of the library runs, the active user-interface language and the grid pack's
// translation texts.
#include "core/TDatabase.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kavro::core {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    TDatabase Database1{QStringLiteral("Data_Base")};

    // siLangDispatcher_Main: 1 Portuguese, 2 Spanish, 3 English.
    static const QStringList& languages();
    int activeLanguage() const { return activeLanguage_; }
    void setActiveLanguage(int language);

    // cxLocalizer: the texts of the selected language of "traducaodevexpress.ini", when present.
    bool localizerActive() const { return localizerActive_; }
    QString localizerLanguage() const { return localizerLanguage_; }
    QString localizedText(const QString& id, const QString& fallback) const;

    void DataModuleCreate();
    void Database1AfterConnect(TDatabase& sender);
    // What Database1AfterConnect does to a session: the database role, the national-language block
    // and the company of "DEFAULT COMPANY" (1 when absent). Connections of the library's own that
    // reach the host's database are prepared the same way.
    static void preparaSessao(TDatabase& sender);
    void SetEmpresa(double codigo_empresa);

    // Folder searched for the translation file (the host's executable folder by default).
    static void setTranslationFolder(const QString& folder);

private:
    int activeLanguage_ = 1;
    bool localizerActive_ = false;
    QString localizerLanguage_;
    QHash<QString, QString> localizerTexts_;
};

extern TDataModule_Library* DataModule_Library;

} // namespace kavro::core
