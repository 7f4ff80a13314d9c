// A small reader for our own style sheets, used by the tests to check what the sheets declare.
// It understands plain rules nested in at-rule blocks, which is all our sheets use.

export interface CssRule {
  /** Enclosing at-rule preludes, outermost first. */
  context: string[];
  selector: string;
  declarations: Map<string, string>;
}

const normalise = (text: string) =>
  text
    .replace(/\s+/g, " ")
    .replace(/\s*,\s*/g, ",")
    .trim();

export function parseCss(css: string): CssRule[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const rules: CssRule[] = [];
  let at = 0;

  const walk = (context: string[]): void => {
    while (at < text.length) {
      const open = text.indexOf("{", at);
      const close = text.indexOf("}", at);
      if (close !== -1 && (open === -1 || close < open)) {
        at = close + 1;
        return;
      }
      if (open === -1) {
        at = text.length;
        return;
      }
      // Statements such as @import end with ";" and have no block of their own.
      const head = normalise(text.slice(at, open).split(";").pop() ?? "");
      at = open + 1;
      if (
        head.startsWith("@media") ||
        head.startsWith("@supports") ||
        head.startsWith("@keyframes")
      ) {
        walk([...context, head]);
        continue;
      }
      const end = text.indexOf("}", at);
      rules.push({ context, selector: head, declarations: parseDeclarations(text.slice(at, end)) });
      at = end + 1;
    }
  };

  walk([]);
  return rules;
}

function parseDeclarations(body: string): Map<string, string> {
  const declarations = new Map<string, string>();
  for (const part of body.split(";")) {
    const colon = part.indexOf(":");
    if (colon === -1) continue;
    declarations.set(part.slice(0, colon).trim(), normalise(part.slice(colon + 1)));
  }
  return declarations;
}

export function findRule(
  rules: CssRule[],
  selector: string,
  context: string[] = [],
): CssRule | undefined {
  return rules.find((r) => r.selector === selector && r.context.join("|") === context.join("|"));
}
