#pragma once
// What the import's database tests share: the company, the emitter of the test NF-e as an entity and
// a supplier, a supplier's advance title with its advance, and an engine bound to a document.
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kavro::test {

inline QStringList cadastrosImportacaoTeste()
{
    return {QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')"),
            QStringLiteral("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (5, 'Frigorífico Exemplo', 'J', '11222333000181')"),
            QStringLiteral("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (10, 'Frigorífico Exemplo', '11222333000181', 5)")};
}

// An approved advance of supplier 10 in company 1, of the order year/number, settled or not.
inline QStringList adiantamentoTeste(int chave, double valor, int ano, int numero, bool liquidado = true)
{
    return {QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                           " DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, SITUACAO, ORIGEM, SITUACAO_APROVACAO) VALUES (%1, 1, 10, 'AD-%1', %2,"
                           " '2024-02-01', '2024-02-20', %3, 'A', 'A', 'A')")
                .arg(chave)
                .arg(valor, 0, 'f', 2)
                .arg(liquidado ? QStringLiteral("'2024-02-02'") : QStringLiteral("NULL")),
            QStringLiteral("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_ADIANTAMENTO)"
                           " VALUES (%1, %2, %3, %4)")
                .arg(chave)
                .arg(ano)
                .arg(numero)
                .arg(valor, 0, 'f', 2)};
}

// The engine (third generation unless told) for company 1 with the document bound (ExecutaWS), not loaded.
inline std::unique_ptr<xmlimport::MotorImportacaoXml> motorTeste(const QString& xml, const QString& especie, QString& tipoDocumento,
                                                                 const xmlimport::GeracaoImportacao& geracao = xmlimport::terceiraGeracao())
{
    auto m = std::make_unique<xmlimport::MotorImportacaoXml>(geracao);
    m->tipoDocumentoXML = &tipoDocumento;
    m->FormCreate();
    m->contexto.CodigoEmpresa = 1;
    m->contexto.nEspecie = especie;
    m->xml = xml;
    m->ExecutaWS(especie);
    return m;
}

// The import's company on the test database, with the batch CT-e import off.
class ImportacaoEmpresaDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        inbound::vImportacaoMultiCTe = false;
        for (const QString& s : cadastrosImportacaoTeste())
            exec(s);
    }
};

} // namespace kavro::test
