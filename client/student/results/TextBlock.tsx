// Question texts come in English or Marathi; screen readers need to know which.
export function textLang(text: string): "en" | "mr" {
  return /[\u0900-\u097f]/.test(text) ? "mr" : "en";
}

/**
 * Service text shown as text only: answers, keys and model answers may hold HTML, JavaScript,
 * PHP or SQL, which is shown as code and never run or rendered.
 */
export function TextBlock({
  text,
  code = false,
  testId,
}: {
  text: string;
  code?: boolean;
  testId?: string;
}) {
  return code ? (
    <pre className="vx-code-block" data-testid={testId} lang={textLang(text)}>
      <code>{text}</code>
    </pre>
  ) : (
    <p className="vx-text-block" data-testid={testId} lang={textLang(text)}>
      {text}
    </p>
  );
}
