/*
 * Generates the XML of one invoice, fills the tables its import looks up and drives the import
 * engine over it. The XML and the rows are two halves of one fixture: item codes, CFOP, situation
 * codes, unit and emitter must agree in both, so a change to one needs the same change in the
 * other. The rows have to be in the database before the engine is loaded. Loading stops just short
 * of the category's exit handler, which lets a caller time the mapping alone; the full import goes
 * on through that handler to the save.
 */
#pragma once
// The NF-e of 500 items the import benchmarks map and save, and the rows its import reads: the
// emitter as supplier 10, category 12 with DE_PARA rows for the document's CFOP and situation codes,
// and materials 1 to 500 with the supplier's codes P1 to P500. The company that receives it (CNPJ
// 44555666000199) and KAVRO.CONFIG_KAVRO are the caller's.
#include "BancosBench.h"
#include "FakeAreaTrabalhoNota.h"

#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QDate>
#include <QString>
#include <functional>
#include <string>

namespace kavro::bench {

inline constexpr int kItensMapeamento = 500;
// Holds the state 35, CNPJ 11222333000181, model 55, series 1 and number 123 that the XML also
// states in its own tags, so these have to change together.
inline constexpr const char* kChaveMapeamento = "35240311222333000181550010000001231000001235";

// Each item differs only in its number: item 7 has nItem 7, code P7 and name PRODUTO 7. The
// amounts fit each other: 10 KG at 25.50 give 255.00, less the discount of 5.00 leave the PIS and
// COFINS base of 250.00, and 7.60% of that is 19.00.
inline QString nfeMapeamento500()
{
    QString dets;
    for (int i = 1; i <= kItensMapeamento; ++i)
        dets += QStringLiteral(
                    "<det nItem=\"%1\"><prod><cProd>P%1</cProd><xProd>PRODUTO %1</xProd><CFOP>5101</CFOP><uCom>KG</uCom><qCom>10.0000</qCom>"
                    "<vUnCom>25.50</vUnCom><vProd>255.00</vProd><vDesc>5.00</vDesc></prod><imposto><ICMS><ICMS20><orig>0</orig><CST>20</CST>"
                    "<pRedBC>33.33</pRedBC><vBC>170.00</vBC><pICMS>12.00</pICMS><vICMS>20.40</vICMS></ICMS20></ICMS><IPI><IPINT><CST>53</CST>"
                    "</IPINT></IPI><PIS><PISAliq><CST>01</CST><vBC>250.00</vBC><pPIS>1.65</pPIS><vPIS>4.13</vPIS></PISAliq></PIS><COFINS>"
                    "<COFINSAliq><CST>01</CST><vBC>250.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>19.00</vCOFINS></COFINSAliq></COFINS></imposto></det>")
                    .arg(i);
    // The key fills both places marked %1, the Id and chNFe, so the protocol answers for this same
    // invoice. Passing both values in one arg call replaces them in a single pass, without
    // searching the inserted items for markers.
    return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\">"
                          "<ide><cUF>35</cUF><mod>55</mod><serie>1</serie><nNF>123</nNF><dhEmi>2024-03-05T10:00:00-03:00</dhEmi></ide>"
                          "<emit><CNPJ>11222333000181</CNPJ><xNome>EMITENTE</xNome></emit><dest><CNPJ>44555666000199</CNPJ></dest>%2"
                          "<total><ICMSTot><vProd>127500.00</vProd><vNF>127500.00</vNF></ICMSTot></total><transp><modFrete>0</modFrete></transp>"
                          "</infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><nProt>135240000000123</nProt><cStat>100</cStat>"
                          "</infProt></protNFe></nfeProc>")
        .arg(QLatin1String(kChaveMapeamento), dets);
}

// The rows the import of the document reads (inside the caller's transaction, if any).
inline void insereMundoImportacao500(const db::Database& db)
{
    // Rows that others name come first, such as entity 5 before supplier 10. The DE_PARA rows turn
    // the document's codes into entry codes: CFOP 5101 into 1101, origin 0 with CST 20 (kept as
    // 020) into 020, IPI 53 (kept as 053) into 03, and PIS/COFINS 01 into 50. The keys are fixed,
    // so this is to run once per database.
    for (const char* s : {
             "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (5, 'Emitente', 'J', '11222333000181')",
             "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (10, 'Emitente', '11222333000181', 'SP', 5)",
             "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (12, 'Compra de insumos')",
             "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilo')",
             "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)",
             "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (1101, 'Compra', 'E', 'DE')",
             "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO) VALUES ('020', 1, 1)",
             "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('03', 'E', 3)",
             // the save remembers the code on three digits
             "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('003', 'E', 3)",
             "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('50', 'E', 1)",
             "INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
             " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 12, '5101', '1101')",
             "INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (1, 12, '020', '020')",
             "INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
             " CODIGO_SITUACAO_IPI_PARA) VALUES (1, 12, '053', '03')",
             "INSERT INTO KAVRO_MAT.DEPARA_ST_PIS_COFINS (ID_DEPARA_ST_PIS_COFINS, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_PIS_COFINS_DE,"
             " CODIGO_ST_PIS_COFINS_PARA) VALUES (1, 12, '01', '50')"})
        executaSqlBench(db, QString::fromUtf8(s));
    for (int m = 1; m <= kItensMapeamento; ++m) {
        executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA,"
                            " CODIGO_ALMOXARIFADO, ID_CLASSIFICACAO_FISCAL) VALUES (:M, 'MATERIAL', 'KG', 'D', 0, 1, 3)",
                        {{"M", m}});
        // The items are sold in KG, which is also the material's own unit, hence the factor of 1.
        executaSqlBench(db, "INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (:M, 'KG', 1)", {{"M", m}});
        executaSqlBench(db, "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (:M, 1)", {{"M", m}});
        db::Query q(db);
        q.sql() << "INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (:M, 10, :C)";
        q.paramByName("M").setAsFloat(m);
        // Links the supplier's code to the material: P7, the cProd of item 7, leads to material 7.
        q.paramByName("C").setAsString(QStringLiteral("P%1").arg(m));
        q.execSql();
    }
}

// The engine on the document, loaded, with the entry date and the category typed.
inline void carregaMapeamento(xmlimport::MotorImportacaoXml& motor, const QString& xml, QString& tipo)
{
    // The engine keeps the address, not a copy, so the caller's string has to outlive the engine.
    motor.tipoDocumentoXML = &tipo;
    motor.FormCreate();
    motor.contexto.CodigoEmpresa = 1;
    motor.contexto.nEspecie = QStringLiteral("NFE");
    motor.xml = xml;
    motor.ExecutaWS(QStringLiteral("NFE"));
    motor.CarregaDadosNotaFiscal();
    // Typed after the load, so these values are the ones that stand when the mapping starts.
    // Assigning the category maps nothing by itself; the caller still has to run its exit handler.
    // "12" is the category that owns the DE_PARA rows.
    motor.tela.dataEntrada = QDate(2024, 3, 12);
    motor.tela.categoriaEntrada = QStringLiteral("12");
}

// The whole import of the document: read, load, map and save, headless (no dialogs, no confirmation),
// completed through a workspace of the tests; `antesDaGravacao` runs between the mapping and the save.
// Answers why it failed, empty when the invoice was saved.
inline std::string importaNFe500(const QString& xml, const ui::ScopedScriptedDialogs& dialogos,
                                 const std::function<void()>& antesDaGravacao = {})
{
    // Declared before the engine so that it is destroyed after it, as the engine holds its
    // address.
    QString tipo;
    xmlimport::MotorImportacaoXml motor(xmlimport::terceiraGeracao());
    carregaMapeamento(motor, xml, tipo);
    // Does the work of leaving the category field: the items are mapped here, and the save below
    // depends on it.
    motor.categoria().edt_CategoriaEntradaExit();
    motor.tela.dataEmissao = QDate(2024, 3, 5);
    // An empty std::function must not be called, since that throws; the default argument is one.
    if (antesDaGravacao)
        antesDaGravacao();
    test::FakeAreaTrabalhoNota area;
    // Comparing each filter parameter with a constant makes it exist in the statement, so it can
    // be set by name. The invoice comes back only when ELIMINAR_FILTRO_DATA is 1 and all the
    // status flags are 'S'.
    area.Q_Nota_Entrada.sql() << "SELECT N.* FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                              << " AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND :ELIMINAR_FILTRO_DATA = 1 AND :ABERTA = 'S' AND :DIVERGENTE = 'S'"
                              << " AND :FECHADA = 'S' AND :ADVERTENCIA = 'S' AND :CANCELADA = 'S' AND :DENEGADA = 'S'";
    std::string falha;
    // A global switch, on only around the save. Both handlers below fall through to the line that
    // turns it off, so a failed save reported by them does not leave it on for the next import.
    inbound::vImportacaoMultiCTe = true;
    try {
        motor.gravacao().grava();
    } catch (const Error& e) {
        falha = e.message().toStdString();
    } catch (const Abort&) {
        // The reason for an abort is taken from the texts of the scripted dialogs. The prefix
        // keeps the answer from being empty when there are none, as an empty answer means the
        // invoice was saved.
        falha = "abort: " + dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    }
    inbound::vImportacaoMultiCTe = false;
    return falha;
}

} // namespace kavro::bench
