#pragma once
// The release-form choosers of the fixed-list banks (1, 33, 237 Pagfor, 237 CNAB 240, 341, 356, 399,
// 409, 745) as data: each item's text (stored in DESCRICAO_MODALIDADE, so equal character for
// character), its code for MODALIDADE_PAGAMENTO and its further effects on the row; and the change
// routine that runs the common frame with each bank's differences.
#include "payables/AbasBancoModalidade.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace kavro::payables {

enum class EfeitoFormaLancamento {
    Grava,            // coluna := valor
    Limpa,            // coluna := Null
    Esvazia,          // coluna := ""
    Contribuinte,     // TIPO_CONTRIBUINTE and ID_CONTRIBUINTE cleared
    ContaFornecedor,  // branch, account and their digits cleared
    DadosBancarios,   // the supplier's bank, BANCO_CREDITO and account cleared
    LimpaBanco399,    // CODIGO_BANCO_FORNECEDOR cleared when it is 399
};

struct EfeitoForma {
    EfeitoFormaLancamento tipo;
    const char* coluna = nullptr;
    QVariant valor;
    bool soInsercao = false;
};

struct ItemFormaLancamento {
    QString texto;
    QString codigo;
    std::vector<EfeitoForma> efeitos;
    bool pagamentoEletronico = false;   // Santander's mark E: the release form takes the electronic remark
};

struct EscolhaFormaLancamento {
    const char* combo;   // the chooser's objectName
    const char* banco;
    const char* aba;
    std::vector<ItemFormaLancamento> itens;
};

const std::vector<EscolhaFormaLancamento>& escolhasFormaLancamento();
const EscolhaFormaLancamento* escolhaFormaLancamento(const QString& combo);
// The chooser of a bank tab (237 by its layout); nullptr for a list-driven bank.
const EscolhaFormaLancamento* escolhaDoBanco(const QString& banco, const QString& leiautePagfor);
QStringList textosFormaLancamento(const QString& combo);
// The item a stored DESCRICAO_MODALIDADE selects: equal text only; -1 for none.
int itemFormaLancamento(const QString& combo, const QString& texto);
// The Pagfor and HSBC combos discard every key: only a choice from the list changes them.
bool comboDescartaTeclas(const QString& combo);

// What the change needs beyond the row: the Santander supplier's bank, a bank's name.
class ServicosFormaLancamento {
public:
    virtual ~ServicosFormaLancamento() = default;
    virtual std::optional<QVariant> bancoFornecedor(const QVariant& titulo, const QVariant& tituloModalidade);
    virtual QVariant nomeBanco(const QVariant& codigoBanco);
};

// The change of a fixed-list chooser, its item read from the row's DESCRICAO_MODALIDADE: the bank's
// rule, then (but for Pagfor and HSBC, which choose their inner page themselves) configuraAbasBanco.
void formaLancamentoAlterada(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, ServicosFormaLancamento& servicos,
                             const QString& combo, const QString& leiautePagfor);
// Bank 1's rule without the set-up; does nothing unless CODIGO_BANCO_MODALIDADE is 1 (also run by the show).
void aplicaFormaLancamentoBrasil(LinhaAbasBanco& linha);

} // namespace kavro::payables
