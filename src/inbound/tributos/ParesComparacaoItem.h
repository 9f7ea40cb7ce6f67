#pragma once
// The item editor's comparison pairs: a field's value remembered when its edit is entered (old) and
// the value on leaving (new); the dependent rules run only when the two differ. An empty field counts
// as 0 (an empty text as ""). Pairs are named as the editor names them ("valor_total", "Cfop", ...).
#include "platform/db/Query.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace kavro::inbound {

class ParesComparacaoItem {
public:
    // Every pair the show sets, old and new alike, from the item row (Qtde and UNIDADE_MEDIDA
    // excepted: see iniciaQuantidadeUnidade).
    void iniciaDoItem(const db::Query& item);
    // Qtde (QUANTIDADE_CONVERSAO rounded to 4 places) and UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA).
    void iniciaQuantidadeUnidade(const db::Query& item);
    // Forgets every pair (a new show starts from nothing).
    void limpa() { pares_.clear(); }

    // On enter: the old value of the pair, from the field its table names or the one given.
    void lembra(const QString& par, const db::Query& item, const char* campo = nullptr);
    // On exit: the new value; true when it differs from the old.
    bool mudou(const QString& par, const db::Query& item, const char* campo = nullptr);

    // The old value takes the new one (a difference is consumed once).
    void iguala(const QString& par) { pares_[par].antigo = pares_.value(par).novo; }

    QVariant antigo(const QString& par) const { return pares_.value(par).antigo; }
    QVariant novo(const QString& par) const { return pares_.value(par).novo; }
    bool contem(const QString& par) const { return pares_.contains(par); }

    // The field of a pair the show sets (empty for the pairs of the tabs' enter handlers).
    static QString campoDoPar(const QString& par);

private:
    struct Par {
        QVariant antigo;
        QVariant novo;
    };
    static QVariant normaliza(const QString& par, const QVariant& v);
    QHash<QString, Par> pares_;
};

} // namespace kavro::inbound
