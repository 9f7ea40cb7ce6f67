#pragma once
// Helpers of the slip-form tests: a slip query row of a bank with every column the fill reads, the
// agency and assignor rows, and look-ups the test answers.
#include "TestSupport.h"

#include "banking/boletos/PreenchimentoBoleto.h"

#include <QHash>
#include <functional>

namespace kavro::banking::boletos::testes {

// A registered title of the bank, due 10/03/2025, of 150,00.
CamposValores linhaTitulo(int banco);
CamposValores linhaAgencia();
CamposValores linhaCedente();

// Observation templates by bank code; look-ups answered from fields, or raising when told.
class FontesGravadas : public FontesBoleto {
public:
    QHash<int, ObservacaoBanco> porBanco;
    QVariant nota = 4711;
    QVariant pedido = 815;
    QVariantList clienteAgente{201, 33};
    bool falhar = false;
    int consultas = 0;

    ObservacaoBanco observacao(const QVariant& banco, const QVariant&) override
    {
        return porBanco.value(int(banco.toDouble()));
    }
    QVariant numeroNota(double) override { return resposta(nota); }
    QVariant numeroPedido(double) override { return resposta(pedido); }
    QVariantList codigoClienteAgente(double) override
    {
        resposta({});
        return clienteAgente;
    }

private:
    QVariant resposta(const QVariant& v);
};

// The fill of one row with the given look-ups and options.
struct Preenchimento {
    CamposValores titulo;
    CamposValores agencia = linhaAgencia();
    CamposValores cedente = linhaCedente();
    FontesGravadas fontes;
    QString metodo;
    QString calculoMora;
    int opcaoValor = 0;
    int descontoAbatimentoBoleto = 0;
    std::optional<int> comprovante;
    QString nossoNumero = QStringLiteral("1234567");
    bool impressaoDireta = false;

    explicit Preenchimento(int banco) : titulo(linhaTitulo(banco)) {}
    ResultadoBoleto preencher(TgbTitulo& boleto);
};

} // namespace kavro::banking::boletos::testes
