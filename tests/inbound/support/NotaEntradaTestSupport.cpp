/*
 * Prepares the database and session in which inbound invoices are tested, and inserts the
 * invoices, fiscal documents and manifestation events a test asks for. SetUp registers the test
 * connection under the alias Data_Base, signs in ANA at company 1, installs the scripted dialogs
 * and loads a fixed set of companies, parties and categories. The helpers that insert invoices
 * take their keys from the database sequences and return them, so a test can compare them with
 * what chaves reads from a list, or move to one with posiciona. The inserting helpers work through
 * db() and rely on SetUp having run.
 */
#include "NotaEntradaTestSupport.h"

#include "platform/db/Sequences.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kavro::test {

// The local date, read again at each call; dates given in days are counted back from it.
QDate NotaEntradaDbTest::hoje() { return QDate::currentDate(); }

void NotaEntradaDbTest::SetUp()
{
    DbTest::SetUp();
    // The base may have skipped the test, which ends only its own SetUp. Without this return the
    // lines below would go on to use the connection.
    if (IsSkipped())
        return;
    // Code that looks its connection up by this name reaches the test database. It has to be
    // registered before a form or rule asks for it.
    db::Database::setAlias(QStringLiteral("Data_Base"), db());
    // User and company match the USUARIO_EMPRESA rows below: ANA has companies 1 and 2, while 3
    // belongs to BETO and so serves as the company outside her reach.
    db().session().userName = QStringLiteral("ANA");
    db().session().company = 1;
    dialogs = std::make_unique<ui::ScopedScriptedDialogs>();

    // The rows differ on purpose. Supplier 104 has no CGC and shares entity 1001 with 101; 102 is
    // a natural person with an apostrophe in the name and a rural property; 103 is under SIMPLES.
    // Categories 3 and 5 both demand a user's permission, but 3 lists BETO and 5 lists ANA.
    // Category 2 is for returns, 4 for freight. Tests and derived fixtures refer to these numbers
    // directly, so changing one reaches beyond this function.
    const char* const linhas[] = {
        "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, CODIGO_PAIS_EMPRESA, ATIVA_NOTA_ENTRADA_UNIFICADA) VALUES (1, 1058, 1)",
        "INSERT INTO KAVRO_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (1, 55, 'BRASIL')",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES (1, 'PLANTA UM', '11222333000181', 'SP', 1)",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES (2, 'PLANTA DOIS', '11222333000262', 'MS', 1)",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES (3, 'PLANTA TRES', '44555666000181', 'GO', 1)",
        "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('ANA', 1)",
        "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('ANA', 2)",
        "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('BETO', 3)",
        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_PARAMETROS (CODIGO_EMPRESA, UTILIZA_CONSOLE_DIVERGENCIA) VALUES (1, 1)",
        "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, FLUXO_ENTRADA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, "
        "TIPO_EMISSOR, ATIVAR_INTEGRACAO_MULTI_CTE) VALUES (1, 'EN', 1, 2, 3, 1)",
        "INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (3, 'CUIABA', 'MT')",
        "INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('78000000', 3)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, SIMPLES_NACIONAL) VALUES (1001, 'F MS', 'J', 0)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, SIMPLES_NACIONAL) VALUES (1002, 'RANCHEIRO', 'F', 0)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, SIMPLES_NACIONAL) VALUES (1003, 'SIMPLES', 'J', 1)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, SIMPLES_NACIONAL) VALUES (2001, 'C SIMPLES', 'J', 1)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, SIMPLES_NACIONAL) VALUES (2002, 'CONSUMIDOR', 'F', 0)",
        "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) "
        "VALUES (101, 'FORNECEDOR DO MS', '22333444000181', 'MS', 1001)",
        "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) "
        "VALUES (102, 'RANCHO D''AVILA', '12345678909', 'SP', 1002)",
        "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) "
        "VALUES (103, 'TRANSPORTES SIMPLES', '33444555000181', 'SP', 1003)",
        "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, ID_ENTIDADE) VALUES (104, 'SEM CNPJ', 'PR', 1001)",
        "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE, CONSUMIDOR_FINAL) "
        "VALUES (201, 'CLIENTE SIMPLES', '77888999000181', 'GO', 2001, 0)",
        "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE, CONSUMIDOR_FINAL) "
        "VALUES (202, 'CONSUMIDOR FINAL', '98765432100', 'RS', 2002, 1)",
        "INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, CEP) VALUES (1, 1002, 'FAZENDA', '78000000')",
        "INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO) VALUES (1, '55', 'NF-E', 1)",
        "INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO) VALUES (2, '57', 'CT-E', 1)",
        "INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO) VALUES (3, '01', 'NF 1/1A', 0)",
        "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) "
        "VALUES (1, 'COMPRA', 1)",
        "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD, DEVOLUCAO) "
        "VALUES (2, 'DEVOLUCAO', 1, 1)",
        "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, UTILIZA_PERMISSAO_USUARIO) "
        "VALUES (3, 'RESTRITA A OUTROS', 1)",
        "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD, FRETE) "
        "VALUES (4, 'FRETE', 2, 1)",
        "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, UTILIZA_PERMISSAO_USUARIO) "
        "VALUES (5, 'RESTRITA A ANA', 1)",
        "INSERT INTO KAVRO_MAT.CATEGORIA_ENTRADA_USUARIO (SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO) VALUES (3, 'BETO')",
        "INSERT INTO KAVRO_MAT.CATEGORIA_ENTRADA_USUARIO (SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO) VALUES (5, 'ANA')",
        "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO) VALUES (1, 5512, 'I')",
        "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO) VALUES (2, 77, 'P')",
    };
    // Runs in the order of the array, where a row comes after those it refers to: country before
    // company, entity before supplier, model before category. New rows should keep to that.
    for (const char* l : linhas)
        exec(QString::fromUtf8(l));
}

void NotaEntradaDbTest::TearDown()
{
    // The form goes first, while the dialogs and the alias it may still use are in place. The
    // alias is removed before the base teardown, so the name does not outlast the connection's
    // setup.
    form_.reset();
    dialogs.reset();
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    DbTest::TearDown();
}

// Species 'NFE', total 100 and index 1 are the same for all invoices made here, whatever the
// category; the rest comes from `n`.
int NotaEntradaDbTest::insereNota(const Nota& n)
{
    // The internal key of the row, which is also the return value. It is not the access key, which
    // comes from n.chave and goes to CHAVE_ACESSO_NFE.
    const int chave = int(db::nextSequenceValue(db(), QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA")));
    db::Query q(db());
    q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE,"
            << "  SITUACAO, ORIGEM, CODIGO_FORNECEDOR, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_EMISSAO, DATA_ENTRADA,"
            << "  CHAVE_ACESSO_NFE, IMPORTADA, ID_NOTA_FISCAL, DATA_BAIXA_DIVERGENCIA, ID_PROPRIEDADE_RURAL,"
            << "  ID_BOLETIM_OCORRENCIA_DEV, VALOR_TOTAL, CODIGO_INDICE)"
            << " VALUES (:SEQ, :EMPRESA, :NUMERO, :SERIE, 'NFE', :SITUACAO, :ORIGEM, :FORNECEDOR, :CLIENTE, :CATEGORIA, :ENTRADA,"
            << "  :ENTRADA, :CHAVE, :IMPORTADA, :ID_NOTA_FISCAL, :BAIXA, :PROPRIEDADE, :BOLETIM, 100, 1)";
    q.paramByName("SEQ").setAsFloat(chave);
    q.paramByName("EMPRESA").setAsFloat(n.empresa);
    q.paramByName("NUMERO").setAsFloat(n.numero);
    q.paramByName("SERIE").setAsString(n.serie);
    q.paramByName("SITUACAO").setAsString(n.situacao);
    q.paramByName("ORIGEM").setAsString(n.origem);
    // Zero stands for "none" and is stored as NULL: fornecedor = 0 with cliente = 201 makes an
    // invoice that has only a customer. The type is set first because an empty QVariant tells the
    // parameter nothing about it.
    auto opcional = [&](const char* nome, int v) {
        db::Param& p = q.paramByName(nome);
        p.setDataType(db::FieldType::Float);
        p.setValue(v ? QVariant(double(v)) : QVariant());
    };
    opcional("FORNECEDOR", n.fornecedor);
    opcional("CLIENTE", n.cliente);
    opcional("CATEGORIA", n.categoria);
    opcional("PROPRIEDADE", n.propriedade);
    opcional("BOLETIM", n.boletim);
    // Bound once but used for two columns, so issue and entry fall on the same day: diasEntrada =
    // 5 puts both five days ago.
    q.paramByName("ENTRADA").setAsDate(hoje().addDays(-n.diasEntrada));
    q.paramByName("CHAVE").setAsString(n.chave);
    q.paramByName("IMPORTADA").setAsFloat(n.importada);
    q.paramByName("ID_NOTA_FISCAL").setDataType(db::FieldType::Float);
    // Passed on as it stands, without the turning of 0 into NULL that `opcional` does.
    q.paramByName("ID_NOTA_FISCAL").setValue(n.idNotaFiscal);
    q.paramByName("BAIXA").setDataType(db::FieldType::DateTime);
    // The moment of insertion or NULL. A test can rely on whether it is filled, not on the exact
    // time.
    q.paramByName("BAIXA").setValue(n.baixaDivergencia ? QVariant(QDateTime::currentDateTime()) : QVariant());
    q.execSql();
    // The item's values of 100 equal the invoice's VALOR_TOTAL, so the sums agree from the start.
    if (n.comItem) {
        db::Query item(db());
        item.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_MERCADORIA, VALOR_TOTAL)"
                   << " VALUES (:ITEM, :SEQ, 100, 100)";
        item.paramByName("ITEM").setAsFloat(double(db::nextSequenceValue(db(), QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA"))));
        item.paramByName("SEQ").setAsFloat(chave);
        item.execSql();
        db::Query produtos(db());
        // Written only together with the item. An invoice without one gets no TOTAL_PRODUTOS from
        // this function.
        produtos.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ";
        produtos.paramByName("SEQ").setAsFloat(chave);
        produtos.execSql();
    }
    return chave;
}

// The returned id is what a test puts into an invoice's idNotaFiscal to link the two rows. The
// form of emission is a QVariant so that a test can also leave it NULL.
int NotaEntradaDbTest::insereNotaFiscal(int empresa, const QString& situacao, const QVariant& formaEmissao, int emitente,
                                        const QString& usuario, const QDateTime& criacao)
{
    // Comes from a sequence of its own, so the number may coincide with an invoice's key without
    // any relation between them.
    const int id = int(db::nextSequenceValue(db(), QStringLiteral("KAVRO_NFE.SQ_NOTA_FISCAL")));
    db::Query q(db());
    q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
            << "  USUARIO_CRIACAO, DATA_CRIACAO, CHAVE_ACESSO)"
            << " VALUES (:ID, :EMPRESA, :EMITENTE, :SITUACAO, :FORMA, :USUARIO, :CRIACAO, :CHAVE)";
    q.paramByName("ID").setAsFloat(id);
    q.paramByName("EMPRESA").setAsFloat(empresa);
    q.paramByName("EMITENTE").setAsFloat(emitente);
    q.paramByName("SITUACAO").setAsString(situacao);
    // Typed before the value is set, since an empty formaEmissao carries no type.
    q.paramByName("FORMA").setDataType(db::FieldType::Float);
    q.paramByName("FORMA").setValue(formaEmissao);
    q.paramByName("USUARIO").setAsString(usuario);
    q.paramByName("CRIACAO").setAsDateTime(criacao);
    // Built from the id, so it differs for each row: id 12 gives "NF12". It does not have the form
    // of a real access key.
    q.paramByName("CHAVE").setAsString(QStringLiteral("NF%1").arg(id));
    q.execSql();
    return id;
}

// The event is tied to a document by the access key alone, so it can be inserted before or without
// an invoice. The user is fixed to ANA, the one of the session, and the row's id is left to the
// database.
void NotaEntradaDbTest::insereEvento(const QString& chave, const QString& evento)
{
    db::Query q(db());
    q.sql() << "INSERT INTO KAVRO_NFE.HISTORICO_MANIFESTO (CHAVE_ACESSO, EVENTO, USUARIO) VALUES (:CHAVE, :EVENTO, 'ANA')";
    q.paramByName("CHAVE").setAsString(chave);
    q.paramByName("EVENTO").setAsString(evento);
    q.execSql();
}

// Collects the keys by row number, without stepping through the list under test. A closed list
// gives an empty result, the same as an open one without rows.
QList<int> NotaEntradaDbTest::chaves(db::Query& lista)
{
    QList<int> out;
    if (!lista.active())
        return out;
    // Looked up once, ahead of the loop, and only after the check above that the list is open.
    const int campo = lista.fieldByName("SEQUENCIAL_NOTA_ENTRADA").index();
    for (int row = 0; row < lista.recordCount(); ++row)
        out << int(db::convert::toFloat(lista.valueAt(row, campo)));
    // Sorted as numbers, so a test states the expected keys in ascending order whatever order the
    // list shows; duplicates are kept. A test about the order itself has to read the list
    // directly.
    std::sort(out.begin(), out.end());
    return out;
}

bool NotaEntradaDbTest::posiciona(db::Query& lista, int chave)
{
    // The key goes in as a double, as the other helpers bind it. The result tells whether the row
    // was found, and a test should check it before reading the list's fields.
    return lista.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), double(chave));
}

} // namespace kavro::test
