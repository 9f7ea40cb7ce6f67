-- The demo invoice layout: a pre-printed invoice on the 18 x 18 cm "Custom" paper, the company, the
-- number, series and date, the sender, the items with their invoice's fields, the totals. Printed for
-- the demo invoice 9401 with its items.

INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (9900, 'NOTA FISCAL DEMONSTRAÇÃO',
'{
  "version": 1,
  "title": "NOTA FISCAL DEMONSTRAÇÃO",
  "dataSource": "RBpp_ItemNota",
  "printIfEmpty": true,
  "page": {
    "size": {
      "width": 180.0,
      "height": 180.0
    },
    "orientation": "portrait",
    "margins": {
      "left": 6.0,
      "top": 6.0,
      "right": 6.0,
      "bottom": 6.0
    }
  },
  "groups": [],
  "aggregates": [
    {
      "name": "SOMA_ITENS",
      "kind": "sum",
      "field": "VALOR_TOTAL",
      "scope": "report"
    }
  ],
  "bands": [
    {
      "kind": "pageHeader",
      "height": 44.0,
      "visible": true,
      "newPageBefore": false,
      "printOnFirstPage": true,
      "printOnLastPage": true,
      "printWhen": null,
      "elements": [
        {
          "type": "box",
          "name": "",
          "rect": [
            0.0,
            0.0,
            168.0,
            42.0
          ],
          "visible": true,
          "printWhen": null,
          "lineWidth": 0.3,
          "lineColor": "#000000",
          "fill": ""
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            2.0,
            1.0,
            110.0,
            6.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "NOTA FISCAL DEMONSTRAÇÃO",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 12.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            2.0,
            8.0,
            110.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.RAZAO_SOCIAL_EMPRESA",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 9.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            118.0,
            1.0,
            14.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Número",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            132.0,
            1.0,
            34.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.NUMERO_NOTA",
          "format": "000000",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            118.0,
            7.0,
            14.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Série",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            132.0,
            7.0,
            34.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.SERIE",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            118.0,
            13.0,
            14.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Emissão",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            132.0,
            13.0,
            34.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.DATA_EMISSAO",
          "format": "dd/mm/yyyy",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "line",
          "name": "",
          "visible": true,
          "printWhen": null,
          "from": [
            0.0,
            20.0
          ],
          "to": [
            168.0,
            20.0
          ],
          "width": 0.2,
          "style": "solid",
          "color": "#000000"
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            2.0,
            21.0,
            30.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Remetente",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 6.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            2.0,
            25.0,
            110.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.NOME_ENTIDADE",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            118.0,
            25.0,
            48.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.CPF_CNPJ",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            2.0,
            31.0,
            80.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.ENDERECO",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            84.0,
            31.0,
            28.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.NUMERO",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            118.0,
            31.0,
            38.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.CIDADE",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            158.0,
            31.0,
            8.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.UF",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            2.0,
            36.0,
            164.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.DESCRICAO_CATEGORIA",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        }
      ]
    },
    {
      "kind": "columnHeader",
      "height": 6.0,
      "visible": true,
      "newPageBefore": false,
      "printOnFirstPage": true,
      "printOnLastPage": true,
      "printWhen": null,
      "elements": [
        {
          "type": "box",
          "name": "",
          "rect": [
            0.0,
            0.0,
            168.0,
            6.0
          ],
          "visible": true,
          "printWhen": null,
          "lineWidth": 0.2,
          "lineColor": "#000000",
          "fill": "#eeeeee"
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            1.0,
            1.0,
            16.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Código",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 7.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            18.0,
            1.0,
            62.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Descrição",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 7.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            81.0,
            1.0,
            16.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "NCM",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 7.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            98.0,
            1.0,
            8.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Un",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 7.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            107.0,
            1.0,
            18.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Quantidade",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 7.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            126.0,
            1.0,
            20.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Unitário",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 7.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            147.0,
            1.0,
            20.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Total",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 7.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        }
      ]
    },
    {
      "kind": "detail",
      "height": 5.0,
      "visible": true,
      "newPageBefore": false,
      "printOnFirstPage": true,
      "printOnLastPage": true,
      "printWhen": null,
      "elements": [
        {
          "type": "field",
          "name": "",
          "rect": [
            1.0,
            0.5,
            16.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "CODIGO_MATERIAL",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            18.0,
            0.5,
            62.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "DESCRICAO",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            81.0,
            0.5,
            16.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "CODIGO_NCM",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            98.0,
            0.5,
            8.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "UNIDADE_ENTRADA",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            107.0,
            0.5,
            18.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "QUANTIDADE_UND",
          "format": "#,##0.000",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            126.0,
            0.5,
            20.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "VALOR_UNITARIO",
          "format": "#,##0.00",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            147.0,
            0.5,
            20.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "VALOR_TOTAL",
          "format": "#,##0.00",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        }
      ]
    },
    {
      "kind": "summary",
      "height": 18.0,
      "visible": true,
      "newPageBefore": false,
      "printOnFirstPage": true,
      "printOnLastPage": true,
      "printWhen": null,
      "elements": [
        {
          "type": "line",
          "name": "",
          "visible": true,
          "printWhen": null,
          "from": [
            0.0,
            1.0
          ],
          "to": [
            168.0,
            1.0
          ],
          "width": 0.3,
          "style": "solid",
          "color": "#000000"
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            90.0,
            2.0,
            55.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Soma dos itens",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "computed",
          "name": "",
          "rect": [
            147.0,
            2.0,
            20.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "expression": {
            "kind": "aggregate",
            "argument": "SOMA_ITENS"
          },
          "format": "#,##0.00",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            90.0,
            7.0,
            55.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Frete",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            147.0,
            7.0,
            20.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.FRETE",
          "format": "#,##0.00",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "text",
          "name": "",
          "rect": [
            90.0,
            12.0,
            55.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "text": "Valor total da nota",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 9.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "field",
          "name": "",
          "rect": [
            147.0,
            12.0,
            20.0,
            5.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.VALOR_TOTAL",
          "format": "#,##0.00",
          "font": {
            "family": "Arial",
            "size": 9.0,
            "bold": true,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        }
      ]
    },
    {
      "kind": "pageFooter",
      "height": 6.0,
      "visible": true,
      "newPageBefore": false,
      "printOnFirstPage": true,
      "printOnLastPage": true,
      "printWhen": null,
      "elements": [
        {
          "type": "field",
          "name": "",
          "rect": [
            0.0,
            1.0,
            100.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "field": "RBpp_NotaFiscal.CHAVE_ACESSO_NFE",
          "format": "",
          "font": {
            "family": "Arial",
            "size": 6.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "left",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        },
        {
          "type": "computed",
          "name": "",
          "rect": [
            120.0,
            1.0,
            48.0,
            4.0
          ],
          "visible": true,
          "printWhen": null,
          "expression": {
            "kind": "pageNumber",
            "argument": "Página %1 de %2"
          },
          "format": "",
          "font": {
            "family": "Arial",
            "size": 8.0,
            "bold": false,
            "italic": false
          },
          "alignment": {
            "horizontal": "right",
            "vertical": "top"
          },
          "color": "#000000",
          "wordWrap": false,
          "stretch": false,
          "clip": true
        }
      ]
    }
  ]
}
');
