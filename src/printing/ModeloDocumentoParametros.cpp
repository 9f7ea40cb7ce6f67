/*
 * Computes the geometry of the parameter controls as plain data, in one pass over the parameters.
 * A running top position places the controls, and the heights of group box and form are
 * accumulated beside it. The result depends only on the arguments, so no widget is needed to
 * obtain it.
 */
#include "printing/ModeloDocumentoParametros.h"

namespace kavro::printing {
namespace {

constexpr int kPasso = 25;
constexpr int kPassoLista = 28;
constexpr int kMargemTela = 70;
constexpr int kEsquerdaControle = 104;
constexpr int kAlturaEdit = 21;
constexpr int kAlturaMemo = 50;
constexpr int kAlturaRotulo = 17;
constexpr int kLarguraBotao = 23;

} // namespace

DisposicaoParametros dispoeParametros(const std::vector<ParametroModelo>& parametros, int alturaTela,
                                      int alturaFormInicial)
{
    DisposicaoParametros d;
    d.alturaForm = alturaFormInicial;
    const int limite = alturaTela - kMargemTela;
    // The group box takes the step in any case, the form only if it still fits. With a screen of
    // 300 the limit is 230: a form of 145 grows to 170, 195 and 220, then stays at 220 because 245
    // would pass the limit.
    auto cresce = [&](int passo) {
        d.alturaGrupo += passo;
        if (d.alturaForm + passo <= limite)
            d.alturaForm += passo;
    };

    int topo = 0;
    for (const ParametroModelo& p : parametros) {
        topo += kPasso;
        cresce(kPasso);
        d.controles.push_back({TipoControle::Rotulo, QStringLiteral("lbl") + p.nome, QRect(2, topo + 3, 100, kAlturaRotulo),
                               p.label, 0});

        bool temControle = true;
        switch (p.tipo) {
        case TipoParametro::Caracter:
        case TipoParametro::Numerico:
            d.controles.push_back({TipoControle::Edit, p.nome, QRect(kEsquerdaControle, topo, p.tamanho, kAlturaEdit),
                                   p.valorDefault.toString(), p.ordem});
            break;
        case TipoParametro::Data:
            d.controles.push_back({TipoControle::Data, p.nome, QRect(kEsquerdaControle, topo, p.tamanho, kAlturaEdit), {}, p.ordem});
            break;
        case TipoParametro::Lista:
            d.controles.push_back({TipoControle::Memo, p.nome, QRect(kEsquerdaControle, topo, p.tamanho, kAlturaMemo), {}, p.ordem});
            // Moved after the memo is placed, so the search button below lands on the memo's lower
            // half. For a first parameter the memo starts at 25, the button at 50 and the next
            // parameter at 75, where the memo ends.
            topo += kPasso;
            cresce(kPassoLista);
            break;
        case TipoParametro::Outro: temControle = false; break;
        }

        const bool comPesquisa = p.pesquisaDescricao && temControle && p.tipo != TipoParametro::Data;
        if (!comPesquisa)
            continue;
        // Right edge of the control. For a width of 80 it is 184, which puts the button at 186 and
        // the description at 211.
        const int borda = kEsquerdaControle + p.tamanho;
        d.controles.push_back({TipoControle::BotaoPesquisa, QStringLiteral("psq") + p.nome,
                               QRect(borda + 2, topo, kLarguraBotao, kAlturaEdit + 1), {}, p.ordem});
        if (p.tipo != TipoParametro::Lista)
            d.controles.push_back({TipoControle::RotuloDescricao, QStringLiteral("lblPsq") + p.nome,
                                   QRect(borda + 27, topo + 3, 0, kAlturaRotulo), {}, p.ordem});
    }
    return d;
}

} // namespace kavro::printing
