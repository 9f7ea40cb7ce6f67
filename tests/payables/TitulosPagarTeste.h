#pragma once
// The payable-title tests' database: two companies of user JOAO (and a third he may not use), the
// national currency and the dollar, the species DUP, TIT and OUT with JOAO allowed DUP, an active
// supplier; the list dataset wired as the list form wires it, over a double of the forms' state.
#include "core/CoreDbTest.h"
#include "payables/ListaTitulosPagar.h"
#include "payables/RegrasTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QDate>
#include <QStringList>

namespace kavro::test {

// What the rules read of the forms, as a test sets it; what they did to them, recorded.
class EstadoTituloFalso : public payables::IEstadoTituloPagar {
public:
    double empresa = 0;
    QString origem = QStringLiteral("T");
    payables::ContextoNotaEntrada nota;
    int custos = 0;
    bool adiantamento = false;
    QStringList feitos;

    double empresaEscolhida() override { return empresa; }
    QString origemLista() const override { return origem; }
    const payables::ContextoNotaEntrada& contextoNota() const override { return nota; }
    int linhasCustoTitulo() override { return custos; }
    bool adiantamentoFornecedor() const override { return adiantamento; }
    void focaDataDesconto() override { feitos << QStringLiteral("focaDataDesconto"); }
    void focaCodigoEspecie() override { feitos << QStringLiteral("focaCodigoEspecie"); }
    void desabilitaDataEmissao() override { feitos << QStringLiteral("desabilitaDataEmissao"); }
    void restringeOrigens(bool todas, bool adiant) override
    {
        feitos << QStringLiteral("restringeOrigens(%1,%2)").arg(int(todas)).arg(int(adiant));
    }
    void desabilitaOrigemAvulso() override { feitos << QStringLiteral("desabilitaOrigemAvulso"); }
    void geraCustoTituloPagar() override { feitos << QStringLiteral("geraCustoTituloPagar"); }
    void bloqueiaEmpresa() override { feitos << QStringLiteral("bloqueiaEmpresa"); }
    void mostraOrdemVenda(const QString& d) override { feitos << QStringLiteral("mostraOrdemVenda(%1)").arg(d); }
};

class TitulosPagarTeste : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (1, 'Matriz', 1)");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (2, 'Filial', 1)");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (3, 'Outra', 1)");
        exec("INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 1)");
        exec("INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 2)");
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (1, 'REAL', 'R$')");
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (2, 'DOLAR', 'US$')");
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, MOEDA_NACIONAL) VALUES (1, 1)");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO, NECESSITA_APROVACAO) VALUES (1, 'DUP', 'Duplicata', 1)");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (2, 'TIT', 'Título')");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (3, 'OUT', 'Outra')");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (1, 'JOAO')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO) VALUES (10, 'Frigorífico', 'A')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO) VALUES (11, 'Curtume', 'A')");
    }

    // The real list and detail forms behind the payables' factory, for user JOAO, who may see titles.
    void formulariosTitulos()
    {
        payables::registraTitulosPagar();
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'João', 'JOAO', 1)");
    }

    // A stored title of company 1 (also its collection place), supplier 10, species DUP, in reais.
    void titulo(int chave, double valor, const QString& vencimento, const QString& extra = {}, const QString& valoresExtra = {})
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL,"
                            " CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, ORIGEM,"
                            " SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, TIPO_DESCONTO, USUARIO_CRIACAO%1)"
                            " VALUES (%2, 1, 1, 10, 'N%2', %3, '2026-01-01', '%4', '%4', 'D', 1, 1, 'P', 'JOAO'%5)")
                 .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)
                 .arg(chave)
                 .arg(valor)
                 .arg(vencimento)
                 .arg(valoresExtra.isEmpty() ? QString() : QStringLiteral(", ") + valoresExtra));
    }

    // The list as the forms hold it.
    struct Lista {
        db::Query q{QStringLiteral("Data_Base")};
        db::UpdateSQL upd;
        payables::ValoresListaTitulos valores;
        EstadoTituloFalso estado;
        payables::PesquisaTitulos pesquisa;
        Lista()
        {
            payables::montaListaTitulosPagar(q, upd, valores, estado, [this] { return pesquisa; });
        }
        // Opens as the editor does: a key (1 for none), every company, every status.
        void abre(double chave, const QString& aberto = QStringLiteral("S"), const QString& liquidado = QStringLiteral("S"),
                  const QString& vencido = QStringLiteral("S"), double empresa = 0)
        {
            q.close();
            q.paramByName(QStringLiteral("chave")).setAsFloat(chave);
            q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
            q.paramByName(QStringLiteral("Usuario")).setAsString(QStringLiteral("JOAO"));
            q.paramByName(QStringLiteral("aberto")).setAsString(aberto);
            q.paramByName(QStringLiteral("liquidado")).setAsString(liquidado);
            q.paramByName(QStringLiteral("vencido")).setAsString(vencido);
            q.open();
        }
        // The keys of the rows, in order.
        QList<int> chaves()
        {
            QList<int> r;
            for (int i = 0; i < q.recordCount(); ++i)
                q.readRow(i, [&] { r << int(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()); });
            return r;
        }
        bool localiza(int chave) { return q.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), double(chave)); }
        // Post, then apply and commit the cached updates.
        void grava()
        {
            q.post();
            q.applyUpdates();
            q.commitUpdates();
        }
    };
};

} // namespace kavro::test
