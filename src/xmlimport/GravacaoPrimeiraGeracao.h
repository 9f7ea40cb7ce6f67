#pragma once
// The save of the first generation's import ("&Grava"): its checks before anything is written, each a
// box and a silent stop; then one unit of work from the header on: the header, the supplier-code
// memory of every row, the runs of one material merged into one item, the unit conversions and
// DE_PARA memories, the items with their taxes, the cost objects of direct-application items from
// the linked orders, the invoice's tax lines, the delivered orders, the titles and the referenced
// documents. A failure inside the unit rolls it back and passes on unchanged. After the commit: the
// report, the form closed and the XML stored.
#include <QString>

namespace kavro::xmlimport {

class GravacaoImportacao;
class MotorImportacaoXml;

class GravacaoPrimeiraGeracao {
public:
    explicit GravacaoPrimeiraGeracao(MotorImportacaoXml& motor);

    // B_GravaClick. The engine's save (motor.gravacao()) holds the new key, the observation points
    // ("commit" before the commit), the focus of a refused check and the form's close.
    void grava();

    // The computed base of an item, and the base a tax column keeps when it came to 0.
    static double baseCalculada(double valor, double desconto, double despesas, double frete);

private:
    void verificacoes();                // 1 to 7
    void verificaItensMapeados();       // 4
    void verificaTitulos();             // 5
    void verificaEntidade();            // 6, 7
    void passos();                      // 9 to 16, the referenced documents of 17
    void gravaMaterialFornecedor();     // 10
    void agregaItens();                 // 11
    void gravaItens();                  // 13, 14
    void gravaItem(int numero);
    void gravaObjetosCusto(double chaveItem);
    void geraTributacao();              // 15
    void conclui();                     // 17, after the commit
    bool cte() const;

    MotorImportacaoXml& motor_;
    GravacaoImportacao& g_;
    double codigoCliente_ = 0;
    bool aplicacaoDireta_ = false;
};

} // namespace kavro::xmlimport
