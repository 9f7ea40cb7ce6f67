// The save's payable titles (new titles inserted, advance titles linked, each with its cost and, when
// approved, its approval), the referenced documents of a CT-e and the transfer orders' boxes.
#include "xmlimport/GravacaoImportacao.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "dbpackages/PKG_NOTA_ENTRADA_CUSTO.h"
#include "dbpackages/PKG_ORDEM_TRANSFERENCIA.h"
#include "dbpackages/PKG_RPL.h"
#include "inbound/nota/GravacaoNotaEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/ValoresGravacao.h"

#include <algorithm>
#include <numeric>

namespace kavro::xmlimport {

namespace {

// Stores what an imported invoice brings with it, with all three methods working on the invoice
// key novaChave, which must be set before they run. Titles and referenced documents come from
// in-memory tables of motor_, and each row leads to its own SQL statements against the same named
// database. The titles run in due-date order, and a failed check throws and ends the loop at that
// row. The referenced documents are matched against invoices already in the database, by access
// key or by paper data, and rows without a match are stored too. The box update is left wholly to
// a database package.
db::Database baseTitulosGravacao() { return db::Database::named(QStringLiteral("Data_Base")); }

// The company the new titles are collected by: the user's collection place for the company, else
// (when asked, and only for a user without such a row) the company's payables parameter, else the
// company itself.
double empresaCobrancaGravacao(double codigoEmpresa, bool dosParametros)
{
    // The row is looked up for the database user of the connection, taken from Oracle's USER, so
    // the result depends on who is logged in and not only on the company.
    db::Query q(baseTitulosGravacao());
    q.sql() << "SELECT CODIGO_EMPRESA_LOCAL FROM KAVRO_FIN.PARAMETRO_LOCAL_COBRANCA"
            << " WHERE USUARIO = TRIM(USER) AND CODIGO_EMPRESA = :P_CODIGO_EMPRESA";
    q.paramByName("P_CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    // A row that exists ends the search even when its place is null: the company itself is
    // returned and the payables parameter is not consulted.
    if (!q.eof())
        return q.field(0).isNull() ? codigoEmpresa : q.field(0).asFloat();
    if (!dosParametros)
        return codigoEmpresa;
    db::Query p(baseTitulosGravacao());
    p.sql() << "SELECT CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :P_CODIGO_EMPRESA";
    p.paramByName("P_CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    p.open();
    // A missing parameter row and a null parameter both fall back to the company, so the caller
    // gets a code to store in either case.
    if (p.eof() || p.field(0).isNull())
        return codigoEmpresa;
    return p.field(0).asFloat();
}

// A title row's text read as an integer; anything else is 0.
int inteiroTituloGravacao(db::Query& t, int linha, const char* campo)
{
    bool ok = false;
    // The text is trimmed and must be a whole number to the end: " 1 " gives 1, while "1.0", "S"
    // or an empty text gives 0. A flag column can therefore be compared with 1 without a separate
    // check for blanks.
    const int v = db::convert::toString(t.valueAt(linha, t.fieldByName(QLatin1String(campo)).index())).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QVariant valorTituloGravacao(db::Query& t, int linha, const char* campo)
{
    return t.valueAt(linha, t.fieldByName(QLatin1String(campo)).index());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 31: titles

void GravacaoImportacao::gravaTitulos()
{
    db::Query& titulos = motor_.tabelas.RxMTitulos;
    // Without titles the method leaves before it reads the collection company.
    if (titulos.isEmpty())
        return;
    const db::Database banco = baseTitulosGravacao();
    const EstadoImportacao& e = motor_.estado;
    // Read once before the loop, since it depends on the company and the user and not on the
    // title. Only new titles store it; a linked advance keeps the one it has.
    const double empresaCobranca = empresaCobrancaGravacao(motor_.contexto.CodigoEmpresa, motor_.geracao().empresaCobrancaDosParametros());

    // Due-date order (rows of one date in the table's order); the position numbers the title.
    std::vector<int> ordem(static_cast<size_t>(titulos.recordCount()));
    // Row numbers are sorted instead of rows, so the table keeps its order. With due dates 10/03,
    // 10/02 and 10/03 in rows 0, 1 and 2, ordem becomes 1, 0, 2 and these rows get positions 1, 2
    // and 3. The stable sort is what keeps row 0 ahead of row 2.
    std::iota(ordem.begin(), ordem.end(), 0);
    const int campoVencimento = titulos.fieldByName(QStringLiteral("DataVencimento")).index();
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        return db::convert::toDate(titulos.valueAt(a, campoVencimento)) < db::convert::toDate(titulos.valueAt(b, campoVencimento));
    });

    int posicao = 0;
    for (const int linha : ordem) {
        // Advance titles take a position as well, so a new title that follows one advance is
        // numbered 2, not 1.
        ++posicao;
        if (observa)
            observa(QStringLiteral("titulo"), posicao);
        // a. the supplier must be active
        const QVariant fornecedor = valorTituloGravacao(titulos, linha, "Fornecedor");
        // The supplier's entity is fetched because the active flag is checked on the entity, not
        // on the supplier. A null result is reported as an unregistered supplier.
        const QVariant entidade = core::buscaCampo("kavro_mat.fornecedor", "ID_ENTIDADE", "codigo_fornecedor", "",
                                                   db::convert::toFloat(fornecedor));
        if (entidade.isNull())
            throw Error(QStringLiteral(" - Atenção! Fornecedor ") + db::convert::toString(fornecedor)
                        + QStringLiteral(" do título não encontrado no cadastro de fornecedores!"));
        if (core::entidadeAtiva(db::convert::toFloat(entidade)) == 0) {
            // Some generations refuse through recusaEntidadeInativa first. Should that call
            // return, the error below still stops the save.
            if (motor_.geracao().entidadeRecusadaEmCaixa())
                recusaEntidadeInativa();
            throw Error(QStringLiteral(" - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
        }

        double titulo = 0;
        if (inteiroTituloGravacao(titulos, linha, "Adiantamento") == 1) {
            // b. the advance title is linked to the invoice
            titulo = db::convert::toFloat(valorTituloGravacao(titulos, linha, "SequencialTitulo"));
            // Only the invoice reference of the advance changes here; its value, dates and number
            // stay as they were.
            db::Query liga(banco);
            liga.sql() << "UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                       << " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
            liga.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
            liga.paramByName("SEQUENCIAL_TITULO_PAGAR").setAsFloat(titulo);
            liga.execSql();
            db::Query pago(banco);
            // The sum covers the whole invoice, not just this advance, and leaves out titles that
            // carry a SEQUENCIAL_TRIBUTACAO_ENTRADA. SUM without a group returns one row even when
            // nothing matches, and NVL turns its null into 0.
            pago.sql() << "SELECT NVL(SUM(V.VALOR_PAGO), 0) VALOR_PAGO FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
                       << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR"
                       << " WHERE T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
            pago.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
            pago.open();
            const double valorPago = pago.eof() ? 0 : pago.field(0).asFloat();
            // Only zero against zero is refused here. Nothing paid on an invoice of 100 passes,
            // and 50 paid on an invoice of 0 falls to the next check.
            if (valorPago == 0 && e.nValotTotalNF == 0)
                throw Error(QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"));
            // Equality is accepted: 100 paid on an invoice of 100 passes, 100.01 does not.
            if (valorPago > e.nValotTotalNF)
                throw Error(QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!"));
        } else {
            // c. a new title
            titulo = core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR"));
            const QDate vencimento = db::convert::toDate(titulos.valueAt(linha, campoVencimento));
            db::Query insere(banco);
            // The nine zeros fill MULTA through JUROS_MORA in column order, so a column added
            // among them needs a value at the same place. CODIGO_INDICE is copied from the stored
            // invoice, which must therefore be inserted before its titles; without that row the
            // subselect yields null. Both due dates start equal because they share one parameter.
            insere.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,"
                         << "  DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO,"
                         << "  ABATIMENTO, DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM,"
                         << "  CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA_LOCAL)"
                         << " VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO, :DATA_VENCIMENTO,"
                         << "  :VALOR, :NUMERO_TITULO, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
                         << "  (SELECT P.SEQUENCIAL_ESPECIE_DEFAULT FROM KAVRO_MAT.PARAMETRO_MATERIAIS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA),"
                         << "  'M', :CODIGO_EMPRESA,"
                         << "  (SELECT N.CODIGO_INDICE FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA),"
                         << "  '.', :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA_LOCAL)";
            insere.paramByName("SEQUENCIAL_TITULO_PAGAR").setAsFloat(titulo);
            insere.paramByName("CODIGO_FORNECEDOR").setAsFloat(db::convert::toFloat(fornecedor));
            // The title's emission date is the entry date held in tela, not a date from the title
            // row.
            insere.paramByName("DATA_EMISSAO").setAsDate(motor_.tela.dataEntrada);
            insere.paramByName("DATA_VENCIMENTO").setAsDate(vencimento);
            insere.paramByName("VALOR").setAsFloat(db::convert::toFloat(valorTituloGravacao(titulos, linha, "Valor")));
            // Invoice 1234 with the title at position 2 gives "1234-2".
            insere.paramByName("NUMERO_TITULO").setAsString(e.NumeroNota + QLatin1Char('-') + QString::number(posicao));
            insere.paramByName("CODIGO_EMPRESA").setAsFloat(motor_.contexto.CodigoEmpresa);
            insere.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
            insere.paramByName("CODIGO_EMPRESA_LOCAL").setAsFloat(empresaCobranca);
            executaValoresConferidos(insere, QStringLiteral("do título %1").arg(posicao));
        }

        // d. the title's cost, and its approval outside the user's edits
        dbpackages::PKG_NOTA_ENTRADA_CUSTO::GERA_CUSTO_TITULO_PAGAR(banco, novaChave, titulo);
        if (db::convert::toString(valorTituloGravacao(titulos, linha, "Aprovado")).trimmed() == QLatin1String("1")) {
            // The object is named so that it lives until the end of this block and spans the
            // update; an unnamed temporary would be destroyed before the update ran.
            const dbpackages::PKG_RPL::ModoReplicacao replicacao(banco);
            if (observa)
                observa(QStringLiteral("aprovacao"), posicao);
            db::Query aprova(banco);
            // NVL lets a title with a null status be approved, since in SQL a null compared with
            // 'A' is not true and the row would be skipped. Titles already at 'A' are not written
            // again.
            aprova.sql() << "UPDATE KAVRO_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A'"
                         << " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND NVL(SITUACAO_APROVACAO, ' ') <> 'A'";
            aprova.paramByName("SEQUENCIAL_TITULO_PAGAR").setAsFloat(titulo);
            aprova.execSql();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// 32: referenced documents

void GravacaoImportacao::gravaDocumentosReferenciados()
{
    const auto& categoriaLida = motor_.categoria().q_CategoriaEntrada();
    // Nothing is stored unless a category was read and it asks for related documents.
    if (!categoriaLida || categoriaLida->relacionar_documentos != 1)
        return;
    db::Query& docs = motor_.tabelas.RxMemoryDocRelacionados;
    if (docs.isEmpty())
        return;
    const db::Database banco = baseTitulosGravacao();
    // One kind is kept for the whole invoice, and each key match overwrites it. If row 1 matches
    // an inbound document and row 2 an outbound one, "NS" is what remains.
    QString tipoDocumentos = QStringLiteral("NE");
    bool encontrou = false;
    auto texto = [&](int linha, const char* campo) {
        return db::convert::toString(docs.valueAt(linha, docs.fieldByName(QLatin1String(campo)).index()));
    };
    for (int linha = 0; linha < docs.recordCount(); ++linha) {
        // Every row starts with its identifier and the invoice alone.
        QVariant entrada, saida, chaveAcesso, produtor, tipo, modelo, numero, serie, emissao;
        const QString chave = texto(linha, "chaveacesso");
        bool procuraProdutor = true;
        // The access key decides the path. A row with a key is searched only among the electronic
        // invoices, and a row without one only among the producer invoices.
        if (!chave.isEmpty()) {
            db::Query nfe(banco);
            nfe.sql() << "SELECT ID_NOTA_FISCAL, TIPO_DOCUMENTO, SEQUENCIAL_NOTA, ESPECIE, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, CHAVE_ACESSO"
                      << "  FROM KAVRO_NFE.NOTA_FISCAL WHERE CHAVE_ACESSO = :CHAVE_ACESSO AND CODIGO_EMPRESA = :CODIGO_EMPRESA"
                      << " ORDER BY ID_NOTA_FISCAL";
            nfe.paramByName("CHAVE_ACESSO").setAsString(chave);
            nfe.paramByName("CODIGO_EMPRESA").setAsFloat(motor_.contexto.CodigoEmpresa);
            nfe.open();
            // This type remains when no document of the company has the key; the row is then
            // stored without model or key.
            tipo = QStringLiteral("I");
            // Several documents of one key: the last one stands.
            for (; !nfe.eof(); nfe.next()) {
                encontrou = true;
                modelo = QStringLiteral("NFE");
                chaveAcesso = chave;
                const QVariant sequencial = nfe.fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).value();
                // Type 1 is an outbound document and fills NOTA_SAIDA_RELACIONADA; other values
                // are treated as inbound and fill NOTA_ENTRADA_RELACIONADA.
                if (nfe.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asInteger() != 1) {
                    tipo = QStringLiteral("E");
                    tipoDocumentos = QStringLiteral("NE");
                    entrada = sequencial;
                } else {
                    tipo = QStringLiteral("S");
                    tipoDocumentos = QStringLiteral("NS");
                    saida = sequencial;
                }
            }
        } else {
            // The model is compared as text, with or without the leading zero. A row with model 55
            // and no key is not searched for.
            const QString mod = texto(linha, "Mod");
            if (mod == QLatin1String("1") || mod == QLatin1String("01"))
                modelo = QStringLiteral("NF");
            else if (mod == QLatin1String("4") || mod == QLatin1String("04"))
                modelo = QStringLiteral("NFP");
            else
                procuraProdutor = false;   // the row goes with its identifier and the invoice only
            if (procuraProdutor) {
                const QString valor = texto(linha, "Valor");
                const QDate data = QDate::fromString(texto(linha, "DataEmissao"), QStringLiteral("dd/MM/yyyy"));
                const double nota = db::convert::toFloat(docs.valueAt(linha, docs.fieldByName(QStringLiteral("Nota")).index()));
                db::Query nfp(banco);
                // Producer invoices that already have an access key are left out, as this search
                // serves rows that came without one.
                nfp.sql() << "SELECT ID_NOTA_FISCAL_PRODUTOR FROM KAVRO_PEC.NOTA_FISCAL_PRODUTOR"
                          << " WHERE DATA_EMISSAO >= :DATA_EMISSAO AND DATA_EMISSAO < :DIA_SEGUINTE AND ESPECIE = :ESPECIE AND NUMERO_NOTA = :NUMERO_DOC"
                          << "   AND SERIE = :SERIE AND CHAVE_ACESSO IS NULL";
                // A value of "0" is no filter; the row's value is the XML's text with the point.
                if (valor != QLatin1String("0"))
                    nfp.sql() << "   AND VALOR_TOTAL = :VALOR_TOTAL";
                nfp.sql() << " ORDER BY ID_NOTA_FISCAL_PRODUTOR";
                // The emission day, whatever its time.
                nfp.paramByName("DATA_EMISSAO").setAsDate(data);
                // The upper bound is exclusive. For 05/03/2024 the range ends before 06/03/2024,
                // so an invoice stamped 14:30 on the 5th is found, which a plain equality with the
                // date would miss.
                nfp.paramByName("DIA_SEGUINTE").setAsDate(data.addDays(1));
                nfp.paramByName("ESPECIE").setAsString(texto(linha, "especie"));
                nfp.paramByName("NUMERO_DOC").setAsFloat(nota);   // the producer invoice's number is numeric
                nfp.paramByName("SERIE").setAsString(texto(linha, "serie"));
                // Must repeat the condition that added the filter, because the parameter exists
                // only when that text is in the SQL. The comparison is on the text itself, so
                // "0.00" still filters by a value of zero.
                if (valor != QLatin1String("0"))
                    nfp.paramByName("VALOR_TOTAL").setAsFloat(decimalXml(valor));
                nfp.open();
                // If several invoices fit, the one with the highest identifier is kept, as the
                // query is ordered by it.
                for (; !nfp.eof(); nfp.next()) {
                    produtor = nfp.field(0).value();
                    tipo = QStringLiteral("R");
                }
                // Without a match the row keeps the document's own series, number and date, so it
                // can still be identified. With a match these stay null and the link to the
                // producer invoice stands for them.
                if (!produtor.isValid() || produtor.isNull()) {
                    tipo = QStringLiteral("I");
                    serie = texto(linha, "serie");
                    numero = nota;
                    // Text that does not parse as day/month/year gives an invalid date, which is
                    // stored as null.
                    emissao = data.isValid() ? QVariant(data) : QVariant();
                }
            }
        }
        db::Query insere(banco);
        insere.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,"
                     << "  NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, CHAVE_ACESSO, ID_NOTA_FISCAL_PRODUTOR, TIPO, MODELO,"
                     << "  NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO)"
                     << " VALUES (:ID_NOTA_ENTRADA_DOCUMENTOS, :SEQUENCIAL_NOTA_ENTRADA, :NOTA_ENTRADA_RELACIONADA, :NOTA_SAIDA_RELACIONADA,"
                     << "  :CHAVE_ACESSO, :ID_NOTA_FISCAL_PRODUTOR, :TIPO, :MODELO, :NUMERO_DOCUMENTO, :SERIE, :DATA_EMISSAO)";
        insere.paramByName("ID_NOTA_ENTRADA_DOCUMENTOS").setAsFloat(core::proximoValorSequencia(QStringLiteral("kavro_mat.sq_nota_entrada_documentos")));
        insere.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
        // The type is set before the value so that a null parameter is still bound with its
        // column's type. Variables that the search never filled are invalid and take the clear
        // path.
        auto vincula = [&](const char* nome, const QVariant& v, db::FieldType tipoParametro) {
            db::Param& p = insere.paramByName(QLatin1String(nome));
            p.setDataType(tipoParametro);
            if (v.isValid() && !v.isNull())
                p.setValue(v);
            else
                p.clear();
        };
        vincula("NOTA_ENTRADA_RELACIONADA", entrada, db::FieldType::Float);
        vincula("NOTA_SAIDA_RELACIONADA", saida, db::FieldType::Float);
        vincula("CHAVE_ACESSO", chaveAcesso, db::FieldType::String);
        vincula("ID_NOTA_FISCAL_PRODUTOR", produtor, db::FieldType::Float);
        vincula("TIPO", tipo, db::FieldType::String);
        vincula("MODELO", modelo, db::FieldType::String);
        vincula("NUMERO_DOCUMENTO", numero, db::FieldType::Float);
        vincula("SERIE", serie, db::FieldType::String);
        vincula("DATA_EMISSAO", emissao, db::FieldType::Date);
        insere.execSql();
    }
    // The second generation keeps no kind of the related documents.
    if (encontrou && !motor_.geracao().referenciasComNotasPapel()) {
        // Only a match by access key sets encontrou, so an invoice whose references are all paper
        // or producer documents does not get its kind written here.
        inbound::gravaTipoDocumentosRelacionadosNota(banco, novaChave, tipoDocumentos);
    }
}

// ---------------------------------------------------------------------------------------------
// 33: the transfer orders' boxes

void GravacaoImportacao::atualizaCaixasTransferencia()
{
    // Only the invoice key is handed over; no order or quantity is computed on this side.
    dbpackages::PKG_ORDEM_TRANSFERENCIA::ATUALIZA_QTDE_CX_NOTA_ENTRADA(baseTitulosGravacao(), novaChave);
}

} // namespace kavro::xmlimport
