#pragma once
// The fiscal company world the fiscal-document tests start from: the central configuration (country
// 1058, no audit log), company 1 of Fortaleza (CE, 11.222.333/0001-81) with the user JOAO, and on
// request the state's time zone and the company's emission parameters (native components or the
// fiscal-document service on 127.0.0.1). A test adds the rows of its own case after it; where its
// company differs from this one, it says so with its own statement.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::test {

// The road of the company's parameters rows (KAVRO_NFE.PARAMETROS and KAVRO_VEN.PARAMETROS).
enum class EmissaoMundoFiscal {
    Nenhuma,   // no parameters rows
    Nativa,    // messenger "N" (the components), electronic invoices
    Servico,   // messenger "M" at the service's port with its login, no EPEC control, FS-DA contingency
};

struct OpcoesMundoFiscal {
    bool configuracao = true;   // KAVRO.CONFIG_KAVRO, emptied first
    bool empresa = true;        // company 1
    bool usuario = true;        // JOAO on company 1
    bool fusoHorario = false;   // CE at -03:00, replacing any CE row
    EmissaoMundoFiscal emissao = EmissaoMundoFiscal::Nenhuma;
    int portaServico = 1;       // EDOC_PORTA
    QString senhaServico;       // EDOC_SENHA of the service's login (group FRIGO, user edoc)

    OpcoesMundoFiscal& semConfiguracao() { configuracao = false; return *this; }
    OpcoesMundoFiscal& semEmpresa() { empresa = false; return *this; }
    OpcoesMundoFiscal& semUsuario() { usuario = false; return *this; }
    OpcoesMundoFiscal& comFusoHorario() { fusoHorario = true; return *this; }
    OpcoesMundoFiscal& emissaoNativa() { emissao = EmissaoMundoFiscal::Nativa; return *this; }
    OpcoesMundoFiscal& emissaoServico(int porta, const QString& senha)
    {
        emissao = EmissaoMundoFiscal::Servico;
        portaServico = porta;
        senhaServico = senha;
        return *this;
    }
};

class MundoFiscal {
public:
    static constexpr int kEmpresa = 1;
    static QString cnpj() { return QStringLiteral("11.222.333/0001-81"); }

    // The rows the options ask for, in the order above.
    static void instala(const db::Database& db, const OpcoesMundoFiscal& opcoes = {});

    // The pieces on their own, for fixtures that add them after their own rows.
    static void fusoHorario(const db::Database& db);
    static void emissao(const db::Database& db, const OpcoesMundoFiscal& opcoes);
};

} // namespace kavro::test
