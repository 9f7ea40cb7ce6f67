#pragma once
// The entry tax rules as the supplier XML import reaches them: the automatic entry-tax switch and the
// three rule look-ups. The composition root installs the inbound implementation (U_RegraImpostoEntrada);
// with none installed (tests that install no fake) the switch is off and every look-up answers [0].
// Callers' contract: [0] means no rule applies (test regra[0] > 0); a look-up whose statement fails
// raises with the database's message, never answers [0]. The header stands alone.
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace kavro::inbound {

// The columns of the rule row chosen, in the order of the look-up's select list; the single element
// 0 when no rule applies.
using TRetornaRegra = std::vector<QVariant>;

inline TRetornaRegra semRegra() { return {QVariant(0)}; }

class IRegrasImpostoEntrada {
public:
    virtual ~IRegrasImpostoEntrada() = default;
    // True when the configuration's inicio_imposto_entrada_auto is set.
    virtual bool ImpostoEntradaAutomaticoAtivo() = 0;
    // The configured start date; Null when the configuration has no row.
    virtual QVariant InicioImpostoEntradaAutomatico() = 0;
    // The look-ups raise for a failing statement.
    virtual TRetornaRegra BuscaRegraICMSEntrada(int sequencialCategoriaEntrada, const QString& ufOrigem, const QString& ufDestino,
                                                const QDate& dataEntrada, int idClassificacaoFiscal, int enquadramento, int natureza) = 0;
    virtual TRetornaRegra BuscaRegraIPIEntrada(int sequencialCategoriaEntrada, int idClassificacaoFiscal, int idEntidade,
                                               const QDate& dataEntrada) = 0;
    virtual TRetornaRegra BuscaRegraPisCofinsEntrada(int sequencialCategoriaEntrada, int idClassificacaoFiscal, int enquadramento,
                                                     const QDate& dataEntrada, int idEntidade) = 0;
    // The DIFAL of an item: its form of calculation ("U" when no rule is found), and its value and
    // base from the form (both 0 without the rules).
    virtual QString BuscaFormaCalculoDifal(const QString& codigoSituacaoTributaria, const QString& ufOrigem, const QString& ufDestino,
                                           double codigoFornecedor, double codigoMaterial, double sequencialCategoriaEntrada,
                                           double naturezaEstabelecimento, double enquadramentoEstabelecimento, double idClassificacaoFiscal,
                                           double codigoNaturezaOperacao, const QDate& dataEntrada)
    {
        return QStringLiteral("U");
    }
    virtual void CalculaDifal(const QString& formaCalculoDifal, double& valor, double& base, double valorMercadoria, double diferencialAliquota,
                              double aliquotaEstadoOrigem, double aliquotaIcmsInterno, double liberaBaseDifAliquota,
                              double baseDiferencialAliquota)
    {
        valor = 0;
        base = 0;
    }
};

// Until the inbound rules are installed: the switch off, no rule.
class RegrasImpostoEntradaAusentes : public IRegrasImpostoEntrada {
public:
    bool ImpostoEntradaAutomaticoAtivo() override { return false; }
    QVariant InicioImpostoEntradaAutomatico() override { return {}; }
    TRetornaRegra BuscaRegraICMSEntrada(int, const QString&, const QString&, const QDate&, int, int, int) override { return semRegra(); }
    TRetornaRegra BuscaRegraIPIEntrada(int, int, int, const QDate&) override { return semRegra(); }
    TRetornaRegra BuscaRegraPisCofinsEntrada(int, int, int, const QDate&, int) override { return semRegra(); }
};

inline std::shared_ptr<IRegrasImpostoEntrada>& regrasImpostoEntradaInstaladas()
{
    static std::shared_ptr<IRegrasImpostoEntrada> regras;
    return regras;
}

// The rules in force.
inline IRegrasImpostoEntrada& regrasImpostoEntrada()
{
    static RegrasImpostoEntradaAusentes ausentes;
    auto& r = regrasImpostoEntradaInstaladas();
    return r ? *r : ausentes;
}

// Installs the rules (nullptr: none).
inline void instalaRegrasImpostoEntrada(std::shared_ptr<IRegrasImpostoEntrada> regras) { regrasImpostoEntradaInstaladas() = std::move(regras); }

} // namespace kavro::inbound
