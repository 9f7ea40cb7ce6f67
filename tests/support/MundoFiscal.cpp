/*
 * Writes the starting rows of a fiscal test into the database with plain SQL, step by step as the
 * options ask. instala() runs the steps in a fixed order and ends with emissao(), which fixtures
 * can also call by themselves, as they can fusoHorario(). Nothing here opens a transaction, so the
 * rows belong to whatever unit of work the caller has open.
 */
#include "MundoFiscal.h"

#include "platform/db/Query.h"

namespace kavro::test {

namespace {

// For statements complete in their text; those with values to bind build their own Query.
void executaMundoFiscal(const db::Database& db, const char* sql)
{
    db::Query q(db);
    q.sql() << QString::fromUtf8(sql);
    q.execSql();
}

} // namespace

void MundoFiscal::instala(const db::Database& db, const OpcoesMundoFiscal& opcoes)
{
    if (opcoes.configuracao) {
        // Emptied first so that the row with ID_CONFIG 1 is the only one left, whatever the
        // database held before.
        executaMundoFiscal(db, "DELETE FROM KAVRO.CONFIG_KAVRO");
        executaMundoFiscal(db, "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, ATIVA_LOG_AUDITORIA, CODIGO_PAIS_EMPRESA) VALUES (1, 0, 1058)");
    }
    if (opcoes.empresa) {
        db::Query q(db);
        q.sql() << "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
                   " VALUES (:empresa, 'Frigorífico Exemplo', :cnpj, 'CE', 'Fortaleza')";
        q.paramByName("empresa").setAsInteger(kEmpresa);
        q.paramByName("cnpj").setAsString(cnpj());
        q.execSql();
    }
    // Written even when the company step is off, for tests that bring a company 1 of their own.
    if (opcoes.usuario)
        executaMundoFiscal(db, "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 1)");
    if (opcoes.fusoHorario)
        fusoHorario(db);
    emissao(db, opcoes);
}

void MundoFiscal::fusoHorario(const db::Database& db)
{
    executaMundoFiscal(db, "DELETE FROM KAVRO_MAT.ESTADO WHERE UF = 'CE'");
    executaMundoFiscal(db, "INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('CE', '-03:00')");
}

// Reads just emissao, portaServico and senhaServico from the options; the other switches have no
// effect here. The rows are inserted without a delete, so the company should have no parameters
// rows yet.
void MundoFiscal::emissao(const db::Database& db, const OpcoesMundoFiscal& opcoes)
{
    switch (opcoes.emissao) {
    case EmissaoMundoFiscal::Nenhuma:
        return;
    // The port is stored here too, 1 unless the options say otherwise; senhaServico is not used.
    case EmissaoMundoFiscal::Nativa: {
        db::Query q(db);
        q.sql() << "INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA)"
                   " VALUES (1, 'N', 'http://127.0.0.1', :porta)";
        q.paramByName("porta").setAsInteger(opcoes.portaServico);
        q.execSql();
        executaMundoFiscal(db, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        return;
    }
    case EmissaoMundoFiscal::Servico: {
        db::Query q(db);
        q.sql() << "INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                   " EDOC_SENHA, EDOC_DELIMITADOR, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO)"
                   " VALUES (1, 'M', 'http://127.0.0.1', :porta, 'FRIGO', 'edoc', :senha, '|', 0, 0)";
        q.paramByName("porta").setAsInteger(opcoes.portaServico);
        q.paramByName("senha").setAsString(opcoes.senhaServico);
        q.execSql();
        executaMundoFiscal(db, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, PERMITE_CONTIGENCIA_FSDA) VALUES (1, 1, 1)");
        return;
    }
    }
}

} // namespace kavro::test
