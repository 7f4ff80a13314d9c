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
    <pre className="vx-code-block" data-testid={testId} lang="en">
      <code>{text}</code>
    </pre>
  ) : (
    <p className="vx-text-block" data-testid={testId} lang="en">
      {text}
    </p>
  );
}
