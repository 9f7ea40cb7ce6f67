// The invoice's access key and its duplicates: the key checked against the document's model, the
// issuer and the company, and the same document refused a second time, under the key's hold.
#include "inbound/nota/RegrasNotaEntrada.h"

#include "inbound/nota/CamposLinha.h"
#include "inbound/nota/TravaChaveNota.h"

#include "core/U_KAVRO_ChaveAcesso.h"
#include "core/U_Utilitarios_Texto.h"
#include "platform/db/TableLock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

// Gives the issuer's document that verificaChaveAcesso hands to the key validation. The first
// source that applies wins: the rural property, then the supplier, then the client.
QString RegrasNotaEntrada::documentoEmitente()
{
    db::Query& n = nota_;
    // An invoice tied to a rural property is judged by the property, even when the row also
    // carries a supplier or client code.
    if (!n.fieldByName("ID_PROPRIEDADE_RURAL").isNull()) {
        db::Query p(n.database());
        p.sql() << "SELECT P.CNPJ_PROPRIEDADE, P.POSSUI_CNPJ, E.CPF_CNPJ"
                << "  FROM kavro_pec.propriedade_rural P"
                << "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
                << " WHERE P.ID_PROPRIEDADE_RURAL = :propriedade";
        p.paramByName("propriedade").setAsFloat(n.fieldByName("ID_PROPRIEDADE_RURAL").asFloat());
        p.open();
        const QString propriedade = core::somenteNumeros(p.fieldByName("CNPJ_PROPRIEDADE").asString());
        // The property's own CNPJ comes first; without one, the document of the entity it belongs
        // to stands in. The LEFT JOIN keeps the property's row when that entity is absent, so the
        // CNPJ can still be read.
        if (!propriedade.isEmpty())
            return propriedade;
        return core::somenteNumeros(p.fieldByName("CPF_CNPJ").asString());
    }
    // The choice rests on the supplier's code, not on its document: a supplier with a blank
    // CGC_FORNECEDOR yields a blank, not the client's document.
    if (!campos::texto(n, "CODIGO_FORNECEDOR").trimmed().isEmpty())
        return campos::texto(n, "CGC_FORNECEDOR");
    return campos::texto(n, "CGC_CLIENTE");
}

QString RegrasNotaEntrada::cnpjEmpresaSelecionada()
{
    // This is the company of the browse form's box, not the row's CODIGO_EMPRESA. With "<Todas>"
    // there is no single company, so the validation receives an empty CNPJ.
    if (contexto_.empresaSelecionada == 0)
        return {};
    db::Query e(nota_.database());
    e.sql() << "SELECT CGC FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa";
    e.paramByName("empresa").setAsFloat(contexto_.empresaSelecionada);
    e.open();
    return core::somenteNumeros(e.fieldByName("CGC").asString());
}

// The state in a key is its issuer's: a document the invoice's company issued itself (its CNPJ in the
// key) carries the company's state, whatever the party's. 0 when the company is not the issuer.
int RegrasNotaEntrada::orgaoDaEmpresaEmitente(const QString& chave)
{
    db::Query e(nota_.database());
    e.sql() << "SELECT E.CGC, S.CODIGO_ORGAO_SEFAZ FROM KAVRO_FIS.EMPRESA E"
            << "  LEFT JOIN KAVRO_MAT.ESTADO S ON S.UF = E.UF"
            << " WHERE E.CODIGO_EMPRESA = :empresa";
    // Here the company is the one on the row, since the question is who issued this very invoice,
    // whatever the browse form has selected.
    e.paramByName("empresa").setAsFloat(nota_.fieldByName("CODIGO_EMPRESA").asFloat());
    e.open();
    const QString cnpj = core::somenteNumeros(e.fieldByName("CGC").asString());
    // A key starts with two digits of state and four of year and month, so the issuer's CNPJ is
    // the 14 characters from index 6. A CGC of 13 digits gets one leading zero before the
    // comparison. The empty test must stay ahead of the padding, which would turn an empty CGC
    // into 14 zeros. A key too short to hold 14 characters there matches nothing and gives 0.
    if (e.isEmpty() || cnpj.isEmpty() || cnpj.rightJustified(14, QLatin1Char('0')) != chave.mid(6, 14))
        return 0;
    return e.fieldByName("CODIGO_ORGAO_SEFAZ").asInteger();
}

// Settles whether the row needs a key, then checks in turn its presence, the series, the party's
// state and at last the key itself. Each step relies on the ones before: the validation takes the
// series as a number and a state code other than 0.
void RegrasNotaEntrada::verificaChaveAcesso()
{
    db::Query& n = nota_;
    db::Query m(n.database());
    m.sql() << "SELECT ELETRONICO FROM KAVRO_FIS.MODELO_DOCUMENTO_EFD WHERE ID_MODELO_DOCUMENTO_EFD = :modelo";
    m.paramByName("modelo").setAsFloat(n.fieldByName("ID_MODELO_DOCUMENTO_EFD").asFloat());
    m.open();
    // An unknown model counts as not electronic. Without an editor the key edit counts as enabled,
    // so the model alone decides.
    const bool eletronico = !m.isEmpty() && m.fieldByName("ELETRONICO").asInteger() == 1 && editor_.chaveAcessoHabilitada();
    if (!eletronico) {
        // A key left over from an earlier choice of model must not be stored with a paper
        // document. Once it is cleared, verificaDuplicidadeExata has nothing to compare and
        // returns at once.
        n.fieldByName("CHAVE_ACESSO_NFE").clear();
        return;
    }
    const QString chave = campos::texto(n, "CHAVE_ACESSO_NFE").trimmed();
    if (chave.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!"));
        editor_.focaChaveAcesso();
        throw Abort();
    }

    bool serieNumerica = false;
    // "1" and "001" both give 1, while "A" or an empty series fails the conversion and is refused
    // below.
    const int serie = campos::texto(n, "SERIE").trimmed().toInt(&serieNumerica);
    if (!serieNumerica) {
        ui::dialogs().warning(QStringLiteral("Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!"));
        editor_.focaSerie();
        throw Abort();
    }

    const QString uf = campos::texto(n, "UF_CLIENTE_FORNECEDOR");
    db::Query e(n.database());
    e.sql() << "SELECT /*PRG #1754*/ codigo_orgao_sefaz FROM kavro_mat.estado"
            << "WHERE UF = :uf ";
    e.paramByName("uf").setAsString(uf);
    e.open();
    // The party's state must be registered and have its code even when the company turns out to be
    // the issuer, because both refusals come before that is looked up.
    if (e.isEmpty())
        recusaAviso(QStringLiteral("Estado (") + uf
                    + QStringLiteral(") Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, "
                                     "Por Favor Verifique o Cadastro!"));
    const int orgao = e.fieldByName("codigo_orgao_sefaz").asInteger();
    if (orgao == 0)
        recusaAviso(QStringLiteral("É Necessário informar o Código do Orgão Sefaz para o Estado ") + uf
                    + QStringLiteral(", Esse Código deve ser informado no Cadastro de estado!"));

    // The company's state code replaces the party's only when the key carries the company's CNPJ;
    // 0 means keep the party's.
    const int orgaoEmpresa = orgaoDaEmpresaEmitente(chave);
    const QString problemas = core::validaChaveAcesso(
        chave, orgaoEmpresa != 0 ? orgaoEmpresa : orgao, documentoEmitente(), cnpjEmpresaSelecionada(), n.fieldByName("NOTA_ENTRADA").asInteger(),
        serie, campos::texto(n, "CODIGO_MODELO_DOCUMENTO").toInt(), n.fieldByName("DATA_EMISSAO").asDate());
    if (problemas.isEmpty())
        return;
    ui::dialogs().warning(problemas);
    // With the window on screen a bad key stops the post. With the editor hidden or absent the
    // warning is given and the post goes on, unlike the refusals above, which abort in either
    // case.
    if (editor_.mostrando()) {
        editor_.focaChaveAcesso();
        throw Abort();
    }
}

void RegrasNotaEntrada::verificaDuplicidadeExata()
{
    db::Query& n = nota_;
    const QString chave = campos::texto(n, "CHAVE_ACESSO_NFE").trimmed();
    if (chave.isEmpty())
        return;
    // the same document of the same counterpart, key and all: never twice
    const auto verifica = [&] { verificaDuplicidadeExata(chave); };
    // This first pass needs no hold, so a duplicate already visible is refused without waiting for
    // another session.
    verifica();
    // A key being written is held against the other roads that write it, and checked again under
    // the hold. Outside a unit of work there is nothing to hold it in: the database's unique index
    // refuses a second invoice of the key.
    const bool chaveEscrita = inserindo() || campos::texto(n, "CHAVE_ACESSO_NFE").trimmed()
                                                 != db::convert::toString(n.fieldByName("CHAVE_ACESSO_NFE").oldValue()).trimmed();
    // Both sides are trimmed, so a change of outer spaces alone does not count as writing the key,
    // and an existing invoice posted with its key unchanged takes no hold.
    if (!chaveEscrita || !n.database().inTransaction())
        return;
    try {
        // The check is handed over to run again under the hold, because another session may have
        // stored the same key after the first pass.
        travaChaveNota(n.database(), n.fieldByName("CODIGO_EMPRESA").asFloat(), chave, verifica);
    } catch (const db::TableLockTimeout&) {
        // SQLite allows one writer for the whole database, so the other session may be saving
        // something unrelated; its message therefore speaks of the database and not of this key.
        recusa((n.database().backend() == db::Backend::SQLite
                    ? QStringLiteral("Outra sessão está gravando no banco de dados: a nota de chave de acesso %1 não pôde ser "
                                     "gravada agora. Tente de novo quando ela terminar.")
                    : QStringLiteral("Outra sessão está gravando a nota de chave de acesso %1. Tente de novo quando ela terminar."))
                   .arg(chave));
    }
}

void RegrasNotaEntrada::verificaDuplicidadeExata(const QString& chave)
{
    db::Query& n = nota_;
    db::Query d(n.database());
    d.sql() << QStringLiteral("SELECT COUNT(*) QTDE FROM KAVRO_MAT.NOTA_ENTRADA")
            << QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA")
            << QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA")
            << QStringLiteral("   AND NVL(CODIGO_FORNECEDOR, CODIGO_CLIENTE) = :PARTE")
            << QStringLiteral("   AND NOTA_ENTRADA = :NOTA_ENTRADA AND NVL(SERIE, ' ') = NVL(:SERIE, ' ')")
            << QStringLiteral("   AND NVL(ID_MODELO_DOCUMENTO_EFD, 0) = NVL(:MODELO, 0)")
            << QStringLiteral("   AND TRIM(CHAVE_ACESSO_NFE) = :CHAVE");
    // Leaving out the row's own number lets an existing invoice be posted again without finding
    // itself.
    d.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(n.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    d.paramByName("CODIGO_EMPRESA").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
    // Mirrors the NVL of the query: the supplier's code when there is one, otherwise the client's.
    // The NVLs on series and model let two missing values count as equal, which a plain comparison
    // with NULL would not.
    d.paramByName("PARTE").setAsFloat(
        n.fieldByName(n.fieldByName("CODIGO_FORNECEDOR").isNull() ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR").asFloat());
    d.paramByName("NOTA_ENTRADA").setAsFloat(n.fieldByName("NOTA_ENTRADA").asFloat());
    d.paramByName("SERIE").setAsString(campos::texto(n, "SERIE"));
    d.paramByName("MODELO").setAsFloat(n.fieldByName("ID_MODELO_DOCUMENTO_EFD").asFloat());
    d.paramByName("CHAVE").setAsString(chave);
    d.open();
    if (d.fieldByName("QTDE").asInteger() > 0)
        recusa(QStringLiteral("Já existe uma Nota Fiscal lançada com o mesmo fornecedor, número, série, modelo e chave de "
                              "acesso! Por favor verifique!"));
}

void RegrasNotaEntrada::verificaDuplicidade()
{
    db::Query& n = nota_;
    db::Query q(n.database());
    q.sql() << QStringLiteral("SELECT COUNT(*) QTDE FROM KAVRO_MAT.NOTA_ENTRADA")
            << QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA")
            << QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // The test on CODIGO_FORNECEDOR keeps the two kinds of party apart: supplier 12 and client 12
    // both give 12 through the NVL, yet are different parties.
    const bool temFornecedor = !n.fieldByName("CODIGO_FORNECEDOR").isNull();
    if (temFornecedor)
        q.sql() << QStringLiteral("   AND CODIGO_FORNECEDOR IS NOT NULL AND NVL(CODIGO_FORNECEDOR, CODIGO_CLIENTE) = :PARTE");
    else
        q.sql() << QStringLiteral("   AND CODIGO_FORNECEDOR IS NULL AND NVL(CODIGO_FORNECEDOR, CODIGO_CLIENTE) = :PARTE");
    q.sql() << QStringLiteral("   AND NOTA_ENTRADA = :NOTA_ENTRADA AND SERIE = :SERIE")
            << QStringLiteral("   AND UPPER(ESPECIE) = :ESPECIE AND ORIGEM = :ORIGEM");
    // The property narrows the search only when the row has one; otherwise invoices of any
    // property, or of none, are counted.
    const bool temPropriedade = !n.fieldByName("ID_PROPRIEDADE_RURAL").isNull();
    if (temPropriedade)
        q.sql() << QStringLiteral("   AND ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL");
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(n.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    q.paramByName("CODIGO_EMPRESA").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
    q.paramByName("PARTE").setAsFloat(n.fieldByName(temFornecedor ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE").asFloat());
    q.paramByName("NOTA_ENTRADA").setAsFloat(n.fieldByName("NOTA_ENTRADA").asFloat());
    q.paramByName("SERIE").setAsString(campos::texto(n, "SERIE"));
    // Upper case on both sides makes "Nfe" and "NFE" meet.
    q.paramByName("ESPECIE").setAsString(campos::texto(n, "ESPECIE").toUpper());
    q.paramByName("ORIGEM").setAsString(campos::texto(n, "ORIGEM"));
    if (temPropriedade)
        q.paramByName("ID_PROPRIEDADE_RURAL").setAsFloat(n.fieldByName("ID_PROPRIEDADE_RURAL").asFloat());
    q.open();
    // The exact check goes before the question, so nobody is asked to confirm an invoice that
    // would be refused anyway.
    verificaDuplicidadeExata();
    // The question is asked only when the count found something, and any answer other than Yes
    // gives up the post.
    if (q.fieldByName("QTDE").asInteger() > 0
        && ui::dialogs().confirm(QStringLiteral("Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas "
                                                "caracteres em maiúsculo ou minúsculo no campo ")
                                 + QStringLiteral("\"Espécie\"") + QStringLiteral(".") + QStringLiteral("\n")
                                 + QStringLiteral("Deseja realmente gravar essa Nota Fiscal?"))
               != ui::Button::Yes)
        throw Abort();
}

} // namespace kavro::inbound
