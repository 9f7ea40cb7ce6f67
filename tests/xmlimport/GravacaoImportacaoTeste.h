#pragma once
// The fixture of the import save's database tests: the company, the two suppliers, categories 4
// (purchase), 6 (return) and 7 (services), units, warehouses and materials 100 to 102; an engine
// prepared on a document with the dates and the category's exit run, item rows written without the
// grid's rules, and the save with its wrapped error as a text.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "core/CoreDbTest.h"
#include "ManifestacaoTeste.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <memory>
#include <vector>

namespace kavro::test {


// One document row of the item table; the fields not named keep the defaults of `linha`.
using Linha = QVariantMap;

class GravacaoImportacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        inbound::vImportacaoMultiCTe = false;
        xmlimport::vNotaGeradaImportacaoXML = false;
        setWorkstationClock([] { return QDateTime(QDate(2024, 3, 10), QTime(12, 0)); });
        for (const QString& s : cadastrosImportacaoTeste())
            exec(s);
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (4, 'Compra de insumos')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, DEVOLUCAO) VALUES (6, 'Devolução de venda', 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, SERVICOS) VALUES (7, 'Serviços', 1)");
        for (const char* u : {"KG", "SC", "UN"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('%1', 'Unidade %1')").arg(QLatin1String(u)));
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (2, 'Insumos', 1)");
        for (int m : {100, 101, 102}) {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (%1, 'Material %1', 'KG', 'D')").arg(m));
            for (int a : {1, 2})
                exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, %2)").arg(m).arg(a));
        }
    }
    void TearDown() override
    {
        motor_.reset();
        setWorkstationClock({});
        inbound::vImportacaoMultiCTe = false;
        xmlimport::vNotaGeradaImportacaoXML = false;
        CoreDbTest::TearDown();
    }

    // The engine on a document, loaded, with the dates and the category's exit run (the mapping left
    // out: the tests write the item rows).
    xmlimport::MotorImportacaoXml& prepara(const QString& xml = nfeTeste(), const QString& especie = QStringLiteral("NFE"), int categoria = 4)
    {
        motor_ = motorTeste(xml, especie, tipo_, *geracao_);
        ui::ScopedScriptedDialogs d;
        motor_->CarregaDadosNotaFiscal();
        // The key the workspace hands over with the document.
        motor_->contexto.nChaveAcesso = QString(motor_->estado.ChaveAcessoNFe).remove(QStringLiteral("NFe"));
        motor_->tela.dataEntrada = QDate(2024, 3, 10);
        motor_->tela.dataEmissao = QDate(2024, 3, 5);
        motor_->tela.categoriaEntrada = QString::number(categoria);
        motor_->estado.old_Categoria = categoria;
        // The earlier generations read their category only where the mapping runs.
        if (geracao_->saidaCategoriaUnica())
            motor_->categoria().leCategoriaCadastrada(categoria);
        motor_->categoria().edt_CategoriaEntradaExit();
        return *motor_;
    }

    // The item table's rows, written without the grid's rules.
    void escreveItens(const std::vector<Linha>& rows)
    {
        db::MemDataset& t = motor_->tabelas.RxMemoryData;
        db::MemDataset copia;
        copia.copyStructure(t);
        copia.open();
        for (const Linha& l : rows) {
            Linha v{{"ProdutoDe", "A1"},        {"ProdutoPara", "100"},    {"DescricaoProdutoPara", "Material 100"},
                    {"ProdutoQtde", 10},        {"ProdutoValor", 1000.0},  {"ProdutoValorLiquido", 1000.0},
                    {"ProdutoUnitario", 100.0}, {"QuantidadeConvertida", 10}, {"QuantidadeCompra", 10},
                    {"FatorConversao", 1},      {"UnidadeMedida", "KG"},   {"UnidadeMaterial", "KG"},
                    {"UnidadeEstoque", "KG"},   {"CodigoAlmoxarifado", 1}, {"AplicacaoDireta", 0},
                    {"CfopDe", "5102"},         {"CfopPara", "1102"},      {"IcmsDe", "00"},
                    {"IcmsPara", "000"},        {"IpiDe", "99"},           {"IpiPara", "49"},
                    {"CofinsDe", "01"},         {"CofinsPara", "50"},      {"AgruparMaterial", "False"},
                    {"id_item", 1}};
            for (auto it = l.cbegin(); it != l.cend(); ++it)
                v[it.key()] = it.value();
            copia.append();
            for (auto it = v.cbegin(); it != v.cend(); ++it)
                copia.fieldByName(it.key()).setValue(it.value());
            copia.post();
        }
        t.emptyTable();
        t.loadFromDataSet(copia);
    }

    // The save; the message of its wrapped error, empty when it went through.
    QString grava()
    {
        try {
            motor_->gravacao().grava();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    int notas() { return contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA"); }
    int itensGravados() { return contagem("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA"); }
    QVariant cabecalho(const char* coluna) { return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.NOTA_ENTRADA").arg(QLatin1String(coluna))); }
    QVariant item(const char* coluna, const QString& condicao = QStringLiteral("1 = 1"))
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.ITEM_ENTRADA WHERE %2").arg(QLatin1String(coluna), condicao));
    }

    const xmlimport::GeracaoImportacao* geracao_ = &xmlimport::terceiraGeracao();
    QString tipo_;
    std::unique_ptr<xmlimport::MotorImportacaoXml> motor_;
    ManifestacaoTeste manifestacao_;
};

} // namespace kavro::test
