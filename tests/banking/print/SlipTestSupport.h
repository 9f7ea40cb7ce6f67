#pragma once
// Helpers of the printed-slip tests: a filled title, page look-ups and a recording output.
#include "banking/print/gbSaidaBoleto.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kavro::banking::testes {

// A registered title of the bank with every printed field filled.
void preencherBoleto(TgbTitulo& t, const QString& banco);

// The first text of the page equal to `texto`; null when none is.
const report::TextItem* acharTexto(const report::Page& page, const QString& texto);

// Records what the slip outputs are asked to do; its printers are given.
class SaidaGravada : public SaidaBoleto {
public:
    QStringList impressoras;
    std::vector<int> visualizados;      // page counts
    std::vector<QString> impressos;     // printer of each print ("" = default)

    void Visualizar(const report::Document& d) override { visualizados.push_back(d.pageCount()); }
    void Imprimir(const report::Document&, const QString& impressora) override { impressos.push_back(impressora); }
    QStringList Impressoras() const override { return impressoras; }
};

// Installs a SaidaGravada for the object's lifetime.
class SaidaInstalada {
public:
    SaidaInstalada() { definirSaidaBoleto(&saida); }
    ~SaidaInstalada() { definirSaidaBoleto(nullptr); }
    SaidaGravada saida;
};

} // namespace kavro::banking::testes
