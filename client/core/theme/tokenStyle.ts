import tokensCss from "virtual:vx-tokens";

export const TOKENS_ELEMENT_ID = "vx-tokens";

// Used when the page was not served by the host (development server, tests in a plain browser).
// Under the host's policy a style element needs the page's nonce, which the browser exposes only
// through the nonce property of elements that already carry it.
export function ensureTokenStyle(doc: Document = document): HTMLStyleElement {
  const existing = doc.getElementById(TOKENS_ELEMENT_ID);
  if (existing instanceof HTMLStyleElement) return existing;

  const style = doc.createElement("style");
  style.id = TOKENS_ELEMENT_ID;
  const nonce = findNonce(doc);
  if (nonce) style.nonce = nonce;
  style.textContent = tokensCss;
  doc.head.prepend(style);
  return style;
}

function findNonce(doc: Document): string {
  for (const element of Array.from(doc.querySelectorAll<HTMLElement>("style, script"))) {
    const nonce = element.nonce || element.getAttribute("nonce") || "";
    if (nonce && nonce !== "__VX_NONCE__") return nonce;
  }
  return "";
}
