import { ensureTokenStyle, TOKENS_ELEMENT_ID } from "./index";

describe("ensureTokenStyle", () => {
  afterEach(() => {
    document.head.innerHTML = "";
  });

  it("inserts the token sheet when the page has none", () => {
    const style = ensureTokenStyle(document);
    expect(style.id).toBe(TOKENS_ELEMENT_ID);
    expect(style.textContent).toContain("--vx-color-canvas:#f6f3ec");
    expect(document.head.firstElementChild).toBe(style);
    expect(ensureTokenStyle(document)).toBe(style);
    expect(document.querySelectorAll(`#${TOKENS_ELEMENT_ID}`)).toHaveLength(1);
  });

  it("keeps the element the entry page carries", () => {
    document.head.innerHTML = `<style id="${TOKENS_ELEMENT_ID}" nonce="abc">:root{}</style>`;
    expect(ensureTokenStyle(document).textContent).toBe(":root{}");
  });

  it("gives an inserted sheet the page's nonce, never the unfilled placeholder", () => {
    document.head.innerHTML = `<style nonce="n0nce">#x{}</style>`;
    expect(ensureTokenStyle(document).getAttribute("nonce")).toBe("n0nce");
    document.head.innerHTML = `<style nonce="__VX_NONCE__">#x{}</style>`;
    expect(ensureTokenStyle(document).hasAttribute("nonce")).toBe(false);
  });
});
