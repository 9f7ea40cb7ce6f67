#pragma once
// Readable texts in the tests' messages, and the fiscal components of the close's tests: each reply scripted by the test, every call recorded with
// the company the component was made for.
#include "edoc/motor/IFiscalComponents.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
QT_END_NAMESPACE

namespace kavro::test {

struct ComponentesFechamento {
    // company -> CNPJ and state of its components
    QMap<int, QPair<QString, QString>> empresas{{1, {QStringLiteral("11222333000181"), QStringLiteral("SP")}},
                                                {2, {QStringLiteral("11222333000262"), QStringLiteral("MS")}}};
    QString distribuicao;                // ConsultarDistribuicaoDFeChave's reply
    QMap<QString, QString> descompactados; // docZip text -> XML
    QString consultaCTe;                 // ConsultarCT's reply
    QString manifestacao;                // EnviarManifestacaoDestinatario's reply
    QStringList chamadas;                // "<operation> <company> <arguments...>"

    // Installs the components behind criarSpdNFe / criarSpdCTe while the object lives.
    ComponentesFechamento();
    ~ComponentesFechamento();
    ComponentesFechamento(const ComponentesFechamento&) = delete;
    ComponentesFechamento& operator=(const ComponentesFechamento&) = delete;

    // An event reply of the tax authority with that status and reason.
    static QString respostaEvento(const QString& status, const QString& motivo);

private:
    edoc::FabricasComponentesFiscais anteriores_;
};

} // namespace kavro::test
