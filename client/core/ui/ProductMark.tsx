/** The product's mark; decorative, the product name always stands beside it. */
export function ProductMark({ size = 24 }: { size?: number }) {
  return (
    <svg
      className="vx-product-mark"
      width={size}
      height={size}
      viewBox="0 0 160 160"
      aria-hidden="true"
      focusable="false"
    >
      <rect x="12" y="12" width="136" height="136" rx="36" fill="#0a1f1b" />
      <path
        d="M50 58 L80 110 L110 58"
        fill="none"
        stroke="#ff6b3d"
        strokeWidth="15"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      <circle cx="114" cy="36" r="7" fill="#f6f3ec" />
    </svg>
  );
}
